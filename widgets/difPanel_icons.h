// PNG data of the difficult-item panel's icons.
#pragma once

extern const unsigned char dif_delete_png[];
extern const unsigned char dif_edit_png[];
extern const unsigned char dif_reset_png[];
extern const unsigned char dif_help_png[];
