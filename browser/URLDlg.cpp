#include "URLDlg.h"

#include "DialogUnits.h"
#include "ResourceIds.h"
#include "Strings.h"

#include <QLineEdit>
#include <QPushButton>

URLDlg::URLDlg(QWidget *parent)
    : QDialog(parent)
    // Created in the template's order, which is the tab order: the edit box comes last.
    , m_btnOK(new QPushButton(fixedText(Strings::OkButton), this))
    , m_btnCancel(new QPushButton(fixedText(Strings::CancelButton), this))
    , m_editURL(new QLineEdit(this))
{
    setWindowTitle(fixedText(Strings::AddressDialogCaption));
    setAccessibleName(fixedText(Strings::AddressDialogName));
    setAccessibleDescription(fixedText(Strings::AddressDialogDescription));
    setFixedSize(dialogUnitsToPixels(0, 0, 288, 73).size());

    m_btnOK->setObjectName(QStringLiteral("IDOK"));
    m_btnOK->setGeometry(dialogUnitsToPixels(24, 43, 50, 14));
    m_btnOK->setDefault(true);
    m_btnCancel->setObjectName(QStringLiteral("IDCANCEL"));
    m_btnCancel->setGeometry(dialogUnitsToPixels(213, 42, 50, 14));
    m_btnCancel->setAutoDefault(false);
    m_editURL->setObjectName(QStringLiteral("IDC_URL"));
    m_editURL->setGeometry(dialogUnitsToPixels(24, 17, 237, 13));
    m_editURL->setAccessibleName(fixedText(Strings::AddressFieldName));
    m_editURL->setAccessibleDescription(fixedText(Strings::AddressFieldDescription));
    m_btnOK->setAccessibleDescription(fixedText(Strings::AddressOkDescription));
    m_btnCancel->setAccessibleDescription(fixedText(Strings::AddressCancelDescription));

    connect(m_btnOK, &QPushButton::clicked, this, &URLDlg::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &URLDlg::reject);

    DoDataExchange(false);
    m_btnOK->setFocus();
}

void URLDlg::DoDataExchange(bool saveAndValidate)
{
    if (saveAndValidate)
        m_strURL = m_editURL->text();
    else
        m_editURL->setText(m_strURL);
}

void URLDlg::accept()
{
    DoDataExchange(true);
    done(IDOK);
}

void URLDlg::reject()
{
    done(IDCANCEL);
}
