/*
 * Each rectangle is cut from the one before: the frame option feeds the style's contents
 * rectangle, which loses the text margins and then yields the text line, so a change to the option
 * can shift all three.
 */
#include "ui/controls/LineEditGeometry.h"

#include <QLineEdit>
#include <QStyle>

namespace {

// QLineEdit keeps its text this far from the sides of its text area.
constexpr int kHorizontalMargin = 2;

} // namespace

QStyleOptionFrame lineEditFrameOption(const QLineEdit* field) {
    QStyleOptionFrame option;
    option.initFrom(field);
    option.rect = field->contentsRect();
    option.lineWidth =
        field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    if (field->isReadOnly()) {
        option.state |= QStyle::State_ReadOnly;
    }
    option.features = QStyleOptionFrame::None;
    return option;
}

QRect lineEditContentsArea(const QLineEdit* field) {
    const QStyleOptionFrame option = lineEditFrameOption(field);
    return field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
}

QRect lineEditTextArea(const QLineEdit* field) {
    return lineEditContentsArea(field).marginsRemoved(field->textMargins());
}

QRect lineEditTextLine(const QLineEdit* field) {
    const QRect area = lineEditTextArea(field);
    const int height = field->fontMetrics().height();
    // The + 1 puts an odd spare pixel above the text: an area 21 high and a font 16 high give (21
    // - 16 + 1) / 2 = 3 above and 2 below.
    return {area.x() + kHorizontalMargin, area.y() + (area.height() - height + 1) / 2,
            area.width() - 2 * kHorizontalMargin, height};
}
