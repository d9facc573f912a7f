#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

// The address dialog: one line for an address, OK and Cancel. m_strURL holds the text typed
// when the dialog ends with IDOK, unchanged; Cancel, Escape and the close box leave it as it was.
class URLDlg : public QDialog
{
    Q_OBJECT

public:
    explicit URLDlg(QWidget *parent = nullptr);

    QString m_strURL;

    void accept() override;
    void reject() override;

protected:
    // Moves m_strURL into the edit box, or with saveAndValidate the edit box's text into m_strURL.
    virtual void DoDataExchange(bool saveAndValidate);

private:
    QPushButton *m_btnOK;
    QPushButton *m_btnCancel;
    QLineEdit *m_editURL;
};
