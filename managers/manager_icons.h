// The small pictures of the search results window, the duplicate box and the
// duplicate and difficult-items managers: row icons, popup entries and
// window icons, drawn as character art (app/art_icon.h).
#pragma once

#include <fx.h>

enum manager_icon {
  MANAGER_ICON_ELEMENT,        // a document: an item in the learning process
  MANAGER_ICON_QUEUE,          // a green arrow: a queued item
  MANAGER_ICON_TWO_DOCUMENTS,  // copy; the duplicate windows
  MANAGER_ICON_PENCIL,         // edit
  MANAGER_ICON_DELETE,
  MANAGER_ICON_TO_QUEUE,       // move to the queue
  MANAGER_ICON_CATEGORY,
  MANAGER_ICON_IMAGE,
  MANAGER_ICON_SOUND,
  MANAGER_ICON_EXPORT,
  MANAGER_ICON_QUESTION,       // the duplicate box's question mark
  MANAGER_ICON_SEARCH,         // the search results window
  MANAGER_ICON_DIFFICULT,      // the difficult-items manager
  MANAGER_ICON_COUNT
};

// A new icon (not created yet); the caller owns it.
FXIcon* make_manager_icon(FXApp* app, manager_icon which);
