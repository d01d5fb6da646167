// The content-licence terms that the user confirms before items of the
// knowledge manager are published to the online knowledge base: a label, the
// terms in a read-only text, and OK (1) or Cancel (0), Cancel focused so that
// a stray Enter publishes nothing.
#pragma once

#include <fx.h>

class publishLicenseDialog : public FXDialogBox {
  FXDECLARE(publishLicenseDialog)
 protected:
  publishLicenseDialog() {}

 public:
  publishLicenseDialog(FXWindow* owner, const FXString& title, const FXString& label, const FXString& terms);
  ~publishLicenseDialog() override;

  FXText* termsText() const { return terms; }
  FXButton* okButton() const { return ok; }
  FXButton* cancelButton() const { return cancel; }

 private:
  FXText* terms = nullptr;
  FXButton* ok = nullptr;
  FXButton* cancel = nullptr;

  publishLicenseDialog(const publishLicenseDialog&) = delete;
  publishLicenseDialog& operator=(const publishLicenseDialog&) = delete;
};

// Shows the terms of publishing over the owner; true when the user chose OK.
bool confirm_publishing_terms(FXWindow* owner);
