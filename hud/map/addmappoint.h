#ifndef ADDMAPPOINT_H
#define ADDMAPPOINT_H

#include <QDialog>
#include <QString>

namespace Ui {
class AddMapPoint;
}

// Asks for the name, label, image and scale of a point placed at the player's position.
class AddMapPoint : public QDialog
{
    Q_OBJECT

public:
    explicit AddMapPoint(QWidget *parent = nullptr);
    ~AddMapPoint() override;

    QString pointName() const;
    bool showText() const;
    QString imageName() const;
    float imageScale() const;
    int fontSize() const;

private:
    Ui::AddMapPoint *ui;
};

#endif
