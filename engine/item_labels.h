// One-line labels of item texts for the managers' trees and lists, and the
// filters that take the blocks out of an item text that must not leave this
// computer when an item is published (commands, pictures and sounds).
#pragma once

#include <string>

// Labels are cut once they hold this many bytes, and "..." is appended.
constexpr size_t kLabelCutBytes = 314;

// The label of an item text (item markup): switches dropped, each line break
// as one blank, a picture or sound block as the marker "<img>" or "<snd>".
// Cut by bytes, not characters, so a label may end inside a UTF-8 sequence,
// which the toolkit shows as one replacement mark.
std::string strip_markup_one_line(const char* text);

// The text without its "<exec>"..."</exec>" blocks; an "<exec>" without its
// end tag stays.
std::string strip_exec_tags(const char* text);
// The same for the "<img>"..."</img>" and "<snd>"..."</snd>" blocks.
std::string strip_media_tags(const char* text);
