// The translator installed on the application: it gives the toolkit's own
// English texts (stock dialogs, selectors, message-box buttons) and the
// program's directory selector in Polish while the interface is Polish.
#pragma once

#include <fx.h>
#include <FXTranslator.h>

class tlTr : public FX::FXTranslator {
  FXDECLARE(tlTr)
 protected:
  tlTr() {}

 public:
  explicit tlTr(FX::FXApp* app);
  const FX::FXchar* tr(const FX::FXchar* context, const FX::FXchar* message,
                       const FX::FXchar* hint = nullptr) const override;
  ~tlTr() override;
};

// The Polish form of a toolkit text, or the text itself when none is known.
const char* stock_text_polish(const char* text);
