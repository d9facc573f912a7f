// The reference for the start-up benchmark: the least a Qt Widgets program does to show a
// dialog. An empty QDialog, run modally, as the login dialog is.

#include <QApplication>
#include <QDialog>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QDialog dialog;
    return dialog.exec();
}
