#pragma once

#include <QObject>

class QLineEdit;

// Keeps a field's text whole at the field's designed size, whatever the style. Styles made for taller fields
// (Adwaita and its dark and high-contrast variants) keep so much padding inside the frame of a 21-pixel field
// that the text is left too little room: the blank markers of the Dice fields ("__") vanish under it and "1300"
// shows as "1…". Where the style keeps more than a thin border inside the field, the text is given the room up to
// that border through the field's text margins; the field keeps its size, and styles that leave the text its
// room (Fusion, Windows) are left as they are.
class TextRoom : public QObject {
public:
    explicit TextRoom(QLineEdit* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fit();

    QLineEdit* m_field;
};
