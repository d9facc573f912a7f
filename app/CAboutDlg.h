#pragma once

#include <QDialog>

// The About dialog (template 100): the application's icon, "Corvantis 2.0", the maker's notice
// and an OK button, under the caption "Corvantis".
class CAboutDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget *parent = nullptr);
};
