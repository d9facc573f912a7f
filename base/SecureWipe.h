#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

// Overwrites a secret's bytes where they lie, then empties the string. The bytes are zeroed in
// place even when the string shares them with copies of itself: every copy made by assignment
// loses them too, so only the last holder may call it. A compiler cannot drop the overwrite.
// Bytes the string does not own (a literal) are only let go.
void secureWipe(QByteArray &secret);
void secureWipe(QString &secret);

// The same overwrite for bytes that are not a string's (a buffer, a list's storage).
void secureZero(void *bytes, std::size_t size);
