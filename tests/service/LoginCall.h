#pragma once

#include "LoginServiceProxy.h"

#include <QByteArray>

// One login call as the tests make it: the three strings in, the result code and the result
// string (or its absence) out.
struct LoginCall
{
    int result;
    QByteArray value;
    bool valueIsNull;
};

inline LoginCall callLogin(LoginServiceProxy &proxy, const QByteArray &company,
                           const QByteArray &account, const QByteArray &password)
{
    QByteArray strings[] = { company, account, password };
    _ns1__CheckUserRegisterCode request;
    request.EntName = strings[0].data();
    request.strLoginId = strings[1].data();
    request.strPwd = strings[2].data();
    _ns1__CheckUserRegisterCodeResponse response;
    LoginCall outcome;
    outcome.result = proxy.CheckUserRegisterCode(&request, response);
    outcome.valueIsNull = response.CheckUserRegisterCodeResult == nullptr;
    outcome.value = QByteArray(response.CheckUserRegisterCodeResult);
    return outcome;
}
