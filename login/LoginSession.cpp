#include "LoginSession.h"

LoginSession &LoginSession::instance()
{
    static LoginSession session;
    return session;
}
