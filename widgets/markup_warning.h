// The warning a field shows when the text it was given held bytes that begin
// no UTF-8 sequence and were dropped (see markupModel::markupWarnMalformed).
#pragma once

#include <fx.h>

void show_malformed_utf8_warning(FXWindow* owner);
