// <exec> blocks in item texts: commands that showing an item starts.
#pragma once

// Bit 0 of the exectags setting: showing an item runs its <exec> blocks. The
// application object sets it from its settings.
extern int exec_tags_setting;

// Copies text (at most 8191 bytes) and, for mode 0 or 1, runs every <exec>
// block of the copy, in order, while bit 0 of exec_tags_setting is set.
void exec_tags_run(const char* text, int mode);
// Removes every <exec>...</exec> block from text in place, running each first
// when run is 1. Returns the length of the first removed block, 0 when none.
int exec_tags(char* text, int run);
void exec_tags_strip(char* text);

// Tests watch the commands instead of starting them (null: start them).
typedef void (*exec_tags_runner)(const char* command);
void exec_tags_set_runner(exec_tags_runner runner);
