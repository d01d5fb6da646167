// Showing the item on screen: the question and the answer go into their
// fields without their media blocks; the first picture of each side goes into
// the side's image view fitted to the free room, the category's picture into
// the category view, the first sound plays and gets a button to play it
// again, and <exec> blocks run when the user allows them. Also the one
// picture loader of the program, the stored form of media names, the answer
// picture loaded ahead while the question is read, and the full-size picture
// window.
//
// Design notes
// - <exec> blocks run only for texts of the local database: the text shown
//   must be the question or answer record of the item on screen itself
//   (current_element or current_queue_item), never a copy that another window
//   (the online manager) shows.
// - The preloaded answer picture remembers the file it was read from and is
//   used only for that file; the chore that reads it looks up the answer on
//   screen when it runs rather than holding a text that may be freed.
// - The views do not own their pictures: each picture replaced is deleted
//   here, and the preloaded one is taken out of its view first.
#include <cstring>

#include "app/myApp.h"
#include "engine/exec_tags.h"
#include "engine/media.h"
#include "engine/text_utils.h"
#include "widgets/buttonNoFocus.h"
#include "widgets/catImgViewer.h"
#include "widgets/image_loading.h"
#include "widgets/imageViewWindow.h"
#include "widgets/imageViewer.h"
#include "widgets/myText.h"
#include "window/qv_window.h"

namespace {

// The room a picture may take beside text that fills this much of its row.
constexpr double kPictureShare = 0.7;
// An editable question keeps a little more room for its picture.
constexpr double kEditableQuestionShare = 0.75;
// The answer's category picture may take this much of the fields' height.
constexpr double kAnswerCategoryHeight = 0.95;

const char kImgOpen[] = "<img>", kImgClose[] = "</img>";
const char kSndOpen[] = "<snd>", kSndClose[] = "</snd>";

// Whether text is one of the stored texts of the item on screen (the same
// record, not a copy).
bool is_local_item_text(const char* text) {
  if (!text) return false;
  if (current_element && (text == current_element->q || text == current_element->a)) return true;
  return current_queue_item && (text == current_queue_item->q || text == current_queue_item->a);
}

void run_exec_tags_of(const char* text) {
  if ((application->exectags & 1) && is_local_item_text(text)) exec_tags_run(text, 0);
}

// The first "<open>name<close>" block of text: the name's place and the
// block's length; false when the text holds no whole block.
bool find_block(const FXString& text, const char* open, const char* close, FXint& nameAt, FXint& nameLength,
                FXint& blockAt, FXint& blockLength) {
  const FXint start = text.find(open);
  if (start < 0) return false;
  const FXint openLength = static_cast<FXint>(strlen(open));
  const FXint end = text.find(close, start + openLength);
  if (end < 0) return false;
  blockAt = start;
  nameAt = start + openLength;
  nameLength = end - nameAt;
  blockLength = end + static_cast<FXint>(strlen(close)) - start;
  return true;
}

// Fits the picture into the box (scaling it when needed) and makes it the
// view's; the view's previous picture is returned for the caller to delete.
template <class view_type>
FXImage* put_picture(view_type* view, FXImage* picture, int maxWidth, int maxHeight, FXColor back) {
  int width = picture->getWidth(), height = picture->getHeight();
  if (fit_into_box(width, height, std::max(maxWidth, 1), std::max(maxHeight, 1))) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    scale_image_for_power(picture, width, height);
  }
  if (!picture->id()) picture->create();
  FXImage* previous = view->getImage();
  view->setImage(picture);
  view->imageWidth = picture->getWidth();
  view->imageHeight = picture->getHeight();
  view->setWidth(picture->getWidth());
  view->setBackColor(back);
  view->show();
  return previous == picture ? nullptr : previous;
}

}  // namespace

// ---------------------------------------------------------------------------
// Stored media names

void strip_db_dir_prefix(FXString& path) {
  const FXint n = ldb.data_dir_len;
  if (n > 0 && path.length() > n && strncmp(path.text(), ldb.data_dir, n) == 0) path.erase(0, n);
}

void append_img_tag(FXString& text, FXString& name) {
  if (name.empty()) return;
  strip_db_dir_prefix(name);
  text.append(kImgOpen).append(name).append(kImgClose);
}

void append_snd_tag(FXString& text, FXString& name) {
  if (name.empty()) return;
  strip_db_dir_prefix(name);
  text.append(kSndOpen).append(name).append(kSndClose);
}

// ---------------------------------------------------------------------------
// Showing the two sides

void qv_window::showQuestion(const char* question, int prefixMode) {
  if (!question) question = "";
  const int category = currentCategory();
  applyCategoryFonts(category);
  if (window_mode != kModeInput) hideEditToolbar();
  FXString prefix;
  categoryPrefix(prefixMode, prefix, category);
  FXString shown = prefix + question;
  const bool onlineManagerFocused = onlineManagerShown() && !hasFocus();
  if (!application->alwaysdefaultcat && !onlineManagerFocused) showCategoryLabel();
  updateTitle();
  showCategoryPicture(false);

  // The media of a new question are its own: nothing of the item before.
  questionImage = FXString::null;
  takeQuestionImage(shown);
  takeSound(shown, questionSound);
  if (!questionSound.empty()) questionSoundButton->show();

  answerEditor->setPlainText(FXString::null);
  answerCategoryView->hide();
  answerImageView->hide();
  answerSoundButton->hide();
  answerImage = answerSound = FXString::null;

  // <exec> blocks stay in the field as text.
  questionEditor->setMarkup(shown);
  const FXuint scroll = questionEditor->getScrollStyle();
  if (questionEditor->isEditable() || !application->qaautoscaling) {
    questionEditor->setScrollStyle(scroll & ~VSCROLLER_NEVER);
  } else {
    // The question takes the whole height until the answer is shown; it
    // scrolls only when even that is too low for it.
    questionRow->setHeight(fieldsFrame->getHeight());
    if (fieldsFrame->getHeight() < questionEditor->fitHeight(true))
      questionEditor->setScrollStyle(scroll & ~VSCROLLER_NEVER);
    else
      questionEditor->setScrollStyle(scroll | VSCROLLER_NEVER);
  }
  if (!showMediaImage(questionImage, false, nullptr)) questionImageView->hide();
  if ((shown.empty() || shown == prefix) && questionImageView->shown())
    placeQuestionTextRight();
  else
    placeQuestionImageRight();
  run_exec_tags_of(question);
  clearFieldsUndo();

  const int mode = window_mode;
  if (mode == kModeReview || mode == kModeNew || mode == kModeForce) {
    if ((current_element && question == current_element->q) ||
        (current_queue_item && question == current_queue_item->q))
      getApp()->addChore(this, ID_PRELOAD_ANSWER_IMAGE);
  } else {
    dropPreloadedAnswerImage();
  }
  fieldsFrame->recalc();
}

void qv_window::showAnswer(const char* answer) {
  if (!answer) answer = "";
  if (questionEditor->isEditable()) answerEditor->setEditable(true);
  showCategoryPicture(true);
  FXString shown = answer;
  takeAnswerImage(shown);
  takeSound(shown, answerSound);
  if (!answerSound.empty()) answerSoundButton->show();
  answerEditor->setMarkup(shown);

  // The picture read ahead is used only for the file it was read from.
  if (preloadedAnswerImage && preloadedAnswerPath != answerImage) dropPreloadedAnswerImage();
  if (!showMediaImage(answerImage, true, preloadedAnswerImage)) answerImageView->hide();
  if (shown.empty() && answerImageView->shown()) {
    if (application->qaautoscaling && application->autohide_answer_pane) static_cast<FXWindow*>(answerImageView)->position(0, 0, 1, 1);
    placeAnswerTextRight();
  } else {
    placeAnswerImageRight();
  }
  run_exec_tags_of(answer);
  clearAnswerUndo();
  answerEditor->undoList.mark();
}

// ---------------------------------------------------------------------------
// Taking the media blocks out of a text

void qv_window::takeQuestionImage(FXString& text) {
  if (text.find(kImgOpen) < 0) {
    questionImage = FXString::null;
    questionImageView->hide();
    return;
  }
  FXint nameAt, nameLength, blockAt, blockLength;
  if (!find_block(text, kImgOpen, kImgClose, nameAt, nameLength, blockAt, blockLength)) return;
  questionImage = text.mid(nameAt, nameLength);
  text.erase(blockAt, blockLength);
}

void qv_window::takeAnswerImage(FXString& text) {
  if (getApp()->hasChore(this, ID_PRELOAD_ANSWER_IMAGE)) {
    getApp()->removeChore(this, ID_PRELOAD_ANSWER_IMAGE);
    dropPreloadedAnswerImage();
  }
  if (text.find(kImgOpen) < 0) {
    if (answerImage.empty()) answerImageView->hide();
    return;
  }
  FXint nameAt, nameLength, blockAt, blockLength;
  if (!find_block(text, kImgOpen, kImgClose, nameAt, nameLength, blockAt, blockLength)) return;
  // An answer picture already chosen stays; the block in the text goes,
  // whatever file it names.
  if (answerImage.empty()) answerImage = text.mid(nameAt, nameLength);
  text.erase(blockAt, blockLength);
}

void qv_window::takeSound(FXString& text, FXString& sound) {
  FXint nameAt, nameLength, blockAt, blockLength;
  if (!find_block(text, kSndOpen, kSndClose, nameAt, nameLength, blockAt, blockLength)) {
    sound = FXString::null;
    return;
  }
  sound = text.mid(nameAt, nameLength);
  resolve_db_path(sound);
  // While a manager is open the user is browsing, not learning: no sound.
  if (!knowledgeManagerWindow && !searchResultsWindow) playSound(application, sound.text());
  text.erase(blockAt, blockLength);
}

// ---------------------------------------------------------------------------
// Pictures

bool qv_window::showMediaImage(FXString& image, bool answerSide, FXImage* picture) {
  if (image.empty()) return false;
  if (!picture) picture = loadImage(image);
  if (!picture) return false;
  imageViewer* view = answerSide ? answerImageView : questionImageView;
  myText* field = answerSide ? answerEditor : questionEditor;
  FXHorizontalFrame* row = answerSide ? answerRow : questionRow;
  FXWindow* sound = answerSide ? answerSoundButton : questionSoundButton;
  const int soundWidth = sound->shown() ? sound->getWidth() : 0;
  const int rowWidth = row->getWidth();

  int maxWidth;
  if (field->isEditable()) {
    maxWidth = static_cast<int>(rowWidth * (answerSide ? kPictureShare : kEditableQuestionShare));
  } else if (field->getLength() == 0) {
    maxWidth = rowWidth - soundWidth;
  } else {
    const int text = field->getFont()->getTextWidth(field->getText()) + 2 * application->qatxtmargin;
    const int share = static_cast<int>(rowWidth * kPictureShare);
    if (text >= rowWidth - share)
      maxWidth = share;
    else
      maxWidth = rowWidth - text - field->verticalScrollBar()->getWidth() - soundWidth;
  }
  maxWidth = std::min(maxWidth, picture->getWidth());
  int maxHeight = std::min(picture->getHeight(), row->getHeight());
  if (!answerSide && application->qaautoscaling && !field->isEditable() && !answerShown)
    maxHeight = std::min(picture->getHeight(), fieldsFrame->getHeight());

  FXImage* previous = put_picture(view, picture, maxWidth, maxHeight, field->getBackColor());
  if (previous) {
    if (previous == preloadedAnswerImage) {
      preloadedAnswerImage = nullptr;
      preloadedAnswerPath = FXString::null;
    }
    delete previous;
  }
  row->recalc();
  return true;
}

void qv_window::showCategoryPicture(bool answerSide) {
  const int c = currentCategory();
  const category* cat = category_valid(c) ? category_at(c) : nullptr;
  const char* name = cat ? (answerSide ? cat->aimg : cat->qimg) : nullptr;
  catImgViewer* view = answerSide ? answerCategoryView : questionCategoryView;
  FXImage* previous = view->getImage();
  FXImage* picture = name && *name ? loadImage(name) : nullptr;
  if (picture) {
    int boxWidth, boxHeight;
    if (answerSide) {
      boxWidth = static_cast<int>(questionRow->getWidth() * kPictureShare);
      boxHeight = static_cast<int>(fieldsFrame->getHeight() * kAnswerCategoryHeight);
    } else {
      boxWidth = questionRow->getWidth();
      boxHeight = application->qaautoscaling ? fieldsFrame->getHeight() : questionRow->getHeight();
    }
    const FXColor back = (answerSide ? answerEditor : questionEditor)->getBackColor();
    put_picture(view, picture, std::min(boxWidth, picture->getWidth()), std::min(boxHeight, picture->getHeight()),
                back);
    (answerSide ? answerRow : questionRow)->recalc();
  } else {
    view->setImage(nullptr);
    view->hide();
  }
  if (previous != picture) delete previous;
}

FXImage* qv_window::loadImage(const FXString& path) {
  return load_picture(getApp(), path, questionEditor->getBackColor());
}

FXImage* qv_window::loadImageByExtension(const FXString& path) {
  FXString file = path;
  resolve_db_path(file);
  return load_image_by_extension(getApp(), file);
}

FXImage* qv_window::loadImageByContent(const FXString& path) {
  FXString file = path;
  resolve_db_path(file);
  return load_image_by_content(getApp(), file);
}

void qv_window::dropPreloadedAnswerImage() {
  if (!preloadedAnswerImage) return;
  if (answerImageView->getImage() == preloadedAnswerImage) answerImageView->setImage(nullptr);
  delete preloadedAnswerImage;
  preloadedAnswerImage = nullptr;
  preloadedAnswerPath = FXString::null;
}

long qv_window::onChorePreloadAnswerImage(FXObject*, FXSelector, void*) {
  const int mode = window_mode;
  const char* answer = nullptr;
  if (mode == kModeNew && current_queue_item)
    answer = current_queue_item->a;
  else if ((mode == kModeReview || mode == kModeForce) && current_element)
    answer = current_element->a;
  if (!answer || answerShown) return 1;
  char* name = img_tag_path(answer);
  if (!name) return 1;
  dropPreloadedAnswerImage();
  preloadedAnswerImage = loadImage(name);
  if (preloadedAnswerImage) preloadedAnswerPath = name;
  free(name);
  return 1;
}

long qv_window::onChoreMediaImages(FXObject*, FXSelector, void* ptr) {
  if (!answerImageView->shown()) return 1;
  if (!showMediaImage(answerImage, true, static_cast<FXImage*>(ptr))) answerImageView->hide();
  return 1;
}

namespace {

// The full-size window over the picture; opened again each time the user
// toggles fitting to the screen in it.
void view_full_size(FXWindow* owner, const FXString& image) {
  if (image.empty() || owner->getApp()->getModalWindow()) return;
  for (;;) {
    imageViewWindow window(owner, image);
    if (window.execute(PLACEMENT_SCREEN) != imageViewWindow::RESULT_FIT_TOGGLED) return;
  }
}

}  // namespace

long qv_window::onCmdViewQuestionImage(FXObject*, FXSelector, void*) {
  view_full_size(this, questionImage);
  return 1;
}

long qv_window::onCmdViewAnswerImage(FXObject*, FXSelector, void*) {
  view_full_size(this, answerImage);
  return 1;
}

// ---------------------------------------------------------------------------
// Sounds

long qv_window::onCmdPlayQuestionSound(FXObject*, FXSelector, void*) {
  if (!questionSound.empty()) playSound(application, questionSound.text());
  return 1;
}

long qv_window::onCmdPlayAnswerSound(FXObject*, FXSelector, void*) {
  if (!answerSound.empty()) playSound(application, answerSound.text());
  return 1;
}

namespace {

void show_while(FXWindow* button, bool shown) {
  if (shown)
    button->show();
  else
    button->hide();
}

}  // namespace

long qv_window::onUpdQuestionSoundButton(FXObject*, FXSelector, void*) {
  show_while(questionSoundButton, !questionSound.empty());
  return 1;
}

long qv_window::onUpdAnswerSoundButton(FXObject*, FXSelector, void*) {
  show_while(answerSoundButton, !answerSound.empty());
  return 1;
}
