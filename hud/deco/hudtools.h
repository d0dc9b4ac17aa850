#ifndef HUDTOOLS_H
#define HUDTOOLS_H

#include <QWidget>

namespace Ui {
class hudTools;
}

// A form kept for a tools window that has no behaviour yet; nothing opens it.
class hudTools : public QWidget
{
    Q_OBJECT

public:
    explicit hudTools(QWidget *parent = nullptr);
    ~hudTools() override;

private:
    Ui::hudTools *ui;
};

#endif
