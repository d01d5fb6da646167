// The import and export file dialogs (see file_dialogs.h). Both message maps
// are empty: everything goes to the toolkit's file dialog.
#include "window/file_dialogs.h"

#include "app/lang.h"

FXIMPLEMENT(importDialog, FXFileDialog, nullptr, 0)
FXIMPLEMENT(exportDialog, FXFileDialog, nullptr, 0)

namespace {

constexpr FXint kDialogWidth = 500, kDialogHeight = 300;
constexpr FXint kPad = 2;

struct format_name {
  const char* english;
  const char* polish;
};

const format_name kImportFormats[] = {
    {"Auto-detect (UTF-8 encoding)", "Wykryj automatycznie (kodowanie UTF-8)"},
    {"Tellumo questions-answers (UTF-8 encoding)", "Pytania-odpowiedzi Tellumo (kodowanie UTF-8)"},
    {"SuperMemo-7 questions-answers (UTF-8 encoding)", "Pytania-odpowiedzi SuperMemo-7 (kodowanie UTF-8)"},
    {"Tab-delimited questions-answers (UTF-8 encoding)",
     "Pytania-odpowiedzi rozdzielone tabulatorem (kodowanie UTF-8)"},
    {"Comma-separated-values (CSV; UTF-8 encoding)",
     "Pytania-odpowiedzi rozdzielone przecinkiem (CSV; kodowanie UTF-8)"},
};

const format_name kExportFormats[] = {
    {"Tellumo questions-answers", "Pytania-odpowiedzi Tellumo"},
    {"SuperMemo-7 questions-answers", "Pytania-odpowiedzi SuperMemo-7"},
    {"Tab-delimited questions-answers", "Pytania-odpowiedzi rozdzielone tabulatorem"},
    {"Comma-separated questions-answers (CSV)", "Pytania-odpowiedzi rozdzielone przecinkiem (CSV)"},
};

// The row "File Format:", the list and an empty frame, placed below the
// selector's entry rows: a packer puts its bottom-side children from the
// bottom up in child order, so the row goes before the first of them.
template <size_t N>
FXListBox* add_format_row(FXFileSelector* selector, const format_name (&formats)[N]) {
  FXHorizontalFrame* row =
      new FXHorizontalFrame(selector, LAYOUT_SIDE_BOTTOM | LAYOUT_FILL_X, 0, 0, 0, 0, 0, 0, 0, 0);
  new FXLabel(row, lang_text("File Format:", "Format pliku:"), nullptr, JUSTIFY_LEFT | LAYOUT_CENTER_Y, 0, 0, 0,
              0, kPad, kPad, kPad, kPad);
  FXListBox* list = new FXListBox(row, nullptr, 0, FRAME_SUNKEN | FRAME_THICK | LAYOUT_CENTER_Y, 0, 0, 0, 0,
                                  kPad, kPad, kPad, kPad);
  for (const format_name& f : formats) list->appendItem(lang_text(f.english, f.polish));
  list->setNumVisible(static_cast<FXint>(N));
  list->setCurrentItem(0);
  new FXFrame(row, LAYOUT_FILL_X | LAYOUT_FILL_Y, 0, 0, 0, 0, 0, 0, 0, 0);
  for (FXWindow* child = selector->getFirst(); child; child = child->getNext())
    if (child != row && (child->getLayoutHints() & LAYOUT_SIDE_RIGHT) == LAYOUT_SIDE_BOTTOM) {
      row->reparent(selector, child);
      break;
    }
  return list;
}

}  // namespace

importDialog::importDialog(FXWindow* owner, const FXString& title)
    : FXFileDialog(owner, title, 0, 0, 0, kDialogWidth, kDialogHeight) {
  formatList = add_format_row(filebox, kImportFormats);
}

importDialog::~importDialog() {}

exportDialog::exportDialog(FXWindow* owner, const FXString& title)
    : FXFileDialog(owner, title, 0, 0, 0, kDialogWidth, kDialogHeight) {
  formatList = add_format_row(filebox, kExportFormats);
}

exportDialog::~exportDialog() {}
