// The ready-made databases window: the modal list of the server's catalogue
// of ready-made learning databases, filtered by language and sortable by any
// column, with the entry's licence and information texts, the web page where
// access to a paid database is bought, and the download that installs a
// database into the queue (dropping the items the database already held).
#pragma once

#include <fx.h>

#include "net/ready_made.h"

// The catalogue while the window exists (it frees it).
extern ready_made_entry* ready_made_catalogue;
extern int ready_made_catalogue_count;
extern bool ready_made_sort_reversed;

class readyMadeDbs : public FX::FXDialogBox {
  FXDECLARE(readyMadeDbs)
 protected:
  readyMadeDbs() {}

 public:
  enum {
    ID_DOWNLOAD = FX::FXDialogBox::ID_LAST,  // 62
    ID_LIST = 63,
    ID_MORE_INFO = 64,
    ID_BUY_ACCESS = 65,
    ID_LICENSE = 66,
    ID_SORT = 67,
    ID_LANGUAGE_NEUTRAL = 68,  // 68..71 for the filter bits 1, 2, 4, 8
    ID_LANGUAGE_OTHER = 71,
    ID_LAST
  };
  static constexpr int kColumns = 7;

  explicit readyMadeDbs(FX::FXWindow* owner);
  ~readyMadeDbs() override;
  void create() override;
  void hide() override;
  // The window, modally, when the catalogue came; otherwise the failure box
  // and 1.
  FX::FXuint execute(FX::FXuint placement = FX::PLACEMENT_OWNER) override;

  void fetchCatalogue();
  void fillRows();

  long onCmdDownload(FX::FXObject*, FX::FXSelector, void*);
  long onCmdMoreInfo(FX::FXObject*, FX::FXSelector, void*);
  long onCmdBuyAccess(FX::FXObject*, FX::FXSelector, void*);
  long onCmdLicense(FX::FXObject*, FX::FXSelector, void*);
  long onCmdSort(FX::FXObject*, FX::FXSelector, void*);
  long onCmdLanguage(FX::FXObject*, FX::FXSelector, void*);
  long onUpdDownload(FX::FXObject*, FX::FXSelector, void*);
  long onUpdMoreInfo(FX::FXObject*, FX::FXSelector, void*);
  long onUpdBuyAccess(FX::FXObject*, FX::FXSelector, void*);
  long onUpdLicense(FX::FXObject*, FX::FXSelector, void*);
  long onUpdLanguage(FX::FXObject*, FX::FXSelector, void*);

  FX::FXFoldingList* list = nullptr;
  int fetchResult = 0;
  int shownLanguages = 0;
  FX::FXButton* downloadButton = nullptr;
  FX::FXButton* licenseButton = nullptr;
  FX::FXButton* moreInfoButton = nullptr;
  FX::FXButton* buyAccessButton = nullptr;
  FX::FXButton* closeButton = nullptr;
  FX::FXToggleButton* languageButtons[4] = {};

 private:
  FX::FXIcon* windowIcon = nullptr;
  // The entry of the current row when that row is selected, else null.
  const ready_made_entry* selectedEntry() const;
  void fitColumns();

  readyMadeDbs(const readyMadeDbs&);
  readyMadeDbs& operator=(const readyMadeDbs&);
};

// Whether an address may be handed to a web browser: http or https only.
bool is_web_address(const char* address);
