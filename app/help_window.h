// The modal, read-only text window that every help and information text of
// the program is shown in, and the texts of the Help menu.
#pragma once

#include <fx.h>

class help_window : public FXDialogBox {
  FXDECLARE(help_window)
protected:
  help_window() {}

public:
  // Resizable, with the text word-wrapped in an 80 x 30 character view and
  // one "Close" button that cancels the window.
  help_window(FXWindow* owner, const FXString& title, const FXString& text);
  virtual ~help_window();

  FXText* textWidget() const { return text; }
  FXButton* closeButton() const { return close; }

private:
  FXText* text;
  FXButton* close;
  help_window(const help_window&);
  help_window& operator=(const help_window&);
};

// Builds a help window, runs it modally over its owner and destroys it.
void run_help_window(FXWindow* owner, const FXString& title, const FXString& text);

// The Help menu's texts, in the interface language.
FXString tips_help_title();
FXString tips_help_text();
FXString autograb_help_title();
// Every "%s" of the help text becomes cloze (taken literally: no format
// directives of its own are interpreted).
FXString autograb_help_text(const FXString& cloze);
FXString general_help_title();
FXString general_help_text();
FXString license_title();
FXString license_text();

// The Help menu's windows, as the main window opens them.
void show_tips_help(FXWindow* owner);
void show_autograb_help(FXWindow* owner, const FXString& cloze);
void show_general_help(FXWindow* owner);
void show_license(FXWindow* owner);
