/*
 * Wraps a generated form and reads each answer straight from its widget, so the getters work only
 * while the dialog exists.
 */
#include "hud/map/addmappoint.h"

#include "ui_addmappoint.h"

AddMapPoint::AddMapPoint(QWidget *parent) : QDialog(parent), ui(new Ui::AddMapPoint)
{
    ui->setupUi(this);
}

AddMapPoint::~AddMapPoint()
{
    delete ui;
}

QString AddMapPoint::pointName() const
{
    return ui->txtPointName->text();
}

bool AddMapPoint::showText() const
{
    return ui->chkShowText->checkState() != Qt::Unchecked;
}

QString AddMapPoint::imageName() const
{
    return ui->txtImage->text();
}

float AddMapPoint::imageScale() const
{
    // The slider holds percent: 150 gives a scale of 1.5.
    return float(ui->sldScale->value() / 100.0);
}

int AddMapPoint::fontSize() const
{
    return ui->spnFontSize->value();
}
