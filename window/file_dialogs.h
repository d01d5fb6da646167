// The file dialogs of the main window's import and export commands: the
// toolkit's file dialog with a "File Format:" list below its entry row. The
// caller reads the list's current index after execute; the indexes are the
// formats of kImportFormat... and kExportFormat....
#pragma once

#include <fx.h>

// Import formats in list order; 1 to 4 equal detect_import_format's results.
enum import_format : int {
  kImportAutoDetect = 0,
  kImportTagged = 1,
  kImportQA = 2,
  kImportTsv = 3,
  kImportCsv = 4,
};

// Export formats in list order.
enum export_format : int {
  kExportTagged = 0,
  kExportQA = 1,
  kExportTsv = 2,
  kExportCsv = 3,
};

class importDialog : public FX::FXFileDialog {
  FXDECLARE(importDialog)
 protected:
  importDialog() {}

 public:
  importDialog(FX::FXWindow* owner, const FX::FXString& title);
  ~importDialog() override;
  FX::FXListBox* formatList = nullptr;

 private:
  importDialog(const importDialog&) = delete;
  importDialog& operator=(const importDialog&) = delete;
};

class exportDialog : public FX::FXFileDialog {
  FXDECLARE(exportDialog)
 protected:
  exportDialog() {}

 public:
  exportDialog(FX::FXWindow* owner, const FX::FXString& title);
  ~exportDialog() override;
  FX::FXListBox* formatList = nullptr;

 private:
  exportDialog(const exportDialog&) = delete;
  exportDialog& operator=(const exportDialog&) = delete;
};
