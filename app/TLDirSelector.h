// The program's directory selector: a directory tree that marks the
// directories holding a learning database, a "Previously opened:" list, a
// path field that can create missing directories, and the Open/Select,
// Create New and Cancel buttons of the open dialog.
#pragma once

#include <fx.h>

#include <string>

namespace FX {

// True when the directory holds "elements.bin", "elements.xml" or "weights.bin".
bool is_database_dir(const char* dir);
// True when the directory lists nothing but hidden entries (names beginning
// with '.'); an unreadable directory is not empty.
bool is_empty_dir(const char* dir);
// dir and name with one '/' between them.
FXString join_dir_name(const FXString& dir, const FXString& name);

class TLDirSelector : public FXPacker {
  FXDECLARE(TLDirSelector)
protected:
  TLDirSelector() {}

public:
  enum {
    ID_DIRNAME = FXPacker::ID_LAST,  // Enter in the path field
    ID_DIRLIST,                      // the directory tree
    ID_HOME,                         // "Go to home directory", Ctrl+H
    ID_RECENT = ID_HOME + 2,         // a "Previously opened:" entry
    ID_NEWDIRECTORY,                 // "New directory..."
    ID_MARK_CURRENT = ID_NEWDIRECTORY + 2,  // idle-time marking steps
    ID_MARK_SIBLINGS,
    ID_MARK_CHILDREN,
    ID_RECENT_BOX,                   // update of the "Previously opened:" box
    ID_LAST
  };
  // The recent-databases group of the settings store.
  static const char kRecentGroup[];  // "OpenedTLDBS"

  // open: 1 for the open-or-create dialog, 0 for selecting a database. The
  // buttons send FXDialogBox::ID_ACCEPT, createMessage and
  // FXDialogBox::ID_CANCEL to tgt; a double click in the tree sends
  // doubleClickMessage while Open/Select is enabled.
  TLDirSelector(FXComposite* p, FXuchar open, FXObject* tgt, FXSelector doubleClickMessage,
                FXSelector createMessage, FXuint opts = 0, FXint x = 0, FXint y = 0, FXint w = 0,
                FXint h = 0);
  virtual ~TLDirSelector();

  virtual void create();
  virtual void detach();
  virtual void destroy();

  // Puts the path into the field and shows it in the tree.
  void setDirectory(const FXString& path);
  // The text of the path field.
  FXString getDirectory() const;
  void showHiddenFiles(FXbool flag);
  FXbool showHiddenFiles() const;
  void showFiles(FXbool flag);
  FXbool showFiles() const;

  // Enables the buttons for the field's path and marks the tree.
  void updateButtons();
  // Records the path first in the recent-databases list.
  void recordRecent(const FXString& path);

  FXButton* acceptButton() const { return accept; }
  FXButton* createButton() const { return createNew; }
  FXButton* cancelButton() const { return cancel; }
  FXTextField* dirField() const { return dirname; }
  FXDirList* dirList() const { return tree; }
  FXPacker* recentBox() const { return recentFrame; }
  FXMenuCommand* recentEntry(int i) const { return recentEntries[i]; }
  FXIcon* databaseIcon() const { return dbIcon; }
  FXIcon* openDatabaseIcon() const { return openDbIcon; }
  FXIcon* noAccessIcon() const { return deniedIcon; }
  // The tree item of an absolute path among the items listed now; null when
  // it is not listed. Tree items die on every rescan, so callers look them
  // up afresh instead of keeping them.
  FXTreeItem* findItem(const FXString& path) const;

  long onCmdDirName(FXObject*, FXSelector, void*);
  long onDirListClicked(FXObject*, FXSelector, void*);
  long onDirListDoubleClicked(FXObject*, FXSelector, void*);
  long onDirListExpanded(FXObject*, FXSelector, void*);
  long onDirListOpened(FXObject*, FXSelector, void*);
  long onListMenu(FXObject*, FXSelector, void*);
  long onCmdHome(FXObject*, FXSelector, void*);
  long onCmdRecent(FXObject*, FXSelector, void*);
  long onUpdRecent(FXObject*, FXSelector, void*);
  long onCmdNewDirectory(FXObject*, FXSelector, void*);
  long onUpdNewDirectory(FXObject*, FXSelector, void*);
  long onChoreMark(FXObject*, FXSelector, void*);
  long onUpdRecentBox(FXObject*, FXSelector, void*);

private:
  void markItem(FXTreeItem* item);
  void setItemIcon(FXTreeItem* item, FXIcon* icon);
  void postMark(FXSelector id, const FXString& path);

  FXuchar openFlag;
  FXRecentFiles recent;
  FXObject* notifyTarget;
  FXSelector notifyMessage;
  FXButton* accept;
  FXButton* createNew;
  FXButton* cancel;
  FXTextField* dirname;
  FXDirList* tree;
  FXPacker* recentFrame;
  FXMenuCommand* recentEntries[3];
  bool recentBoxHidden;
  FXIcon* dbIcon;
  FXIcon* openDbIcon;
  FXIcon* deniedIcon;
  FXIcon* homeIcon;
  FXIcon* newDirIcon;
  // The items the pending marking steps start from, by path.
  FXString siblingsPath, childrenPath;

  TLDirSelector(const TLDirSelector&);
  TLDirSelector& operator=(const TLDirSelector&);
};

}  // namespace FX
