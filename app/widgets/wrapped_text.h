#pragma once
// Paragraphs of plain text wrapped to the width they are given, and the window around them kept
// tall enough for them.
//
// A wrapped label's lines are as high as the scripts on them: a line holding Latin letters
// stands on the Latin face's ascent, a Devanagari line on the Devanagari face's, so the same
// paragraph is a pixel or two taller at one width than at another with as many lines. Two ways
// the toolkit leaves such a paragraph short of its text are closed here:
// - a label whose text can be selected is measured as a text document, whose lines round to
//   whole pixels otherwise than the plain text layout does (59 px where the plain layout takes
//   59.08, so 60): WrappedText asks for the larger of the two;
// - a window's height is worked out when it is first shown for its layout's preferred width,
//   and the width is then cut to what the screen allows (two thirds of it) with the height left
//   as it was: keepTextHeight makes the height follow the width the window has.
#include <QtWidgets/QLabel>

namespace orvanta {

class WrappedText final : public QLabel {
  public:
    explicit WrappedText(const QString& text, QWidget* parent = nullptr);

    // The height the text takes at `width`, laid out as the label draws it and as plain text,
    // whichever is taller.
    int heightForWidth(int width) const override;
};

// Keeps `window` (a dialog or another top-level widget with a layout) at least as high as its
// layout asks at the window's width, from the time it is shown, after each resize and after a
// text in it changes; the user cannot make it lower. Nothing for a window without a layout that wraps.
void keepTextHeight(QWidget* window);

}  // namespace orvanta
