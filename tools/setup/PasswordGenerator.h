#pragma once

#include <QString>

// Random passwords for a new installation, from letters and digits that are hard to mistake
// for one another when read off a screen.
class PasswordGenerator
{
public:
    static QString generate(int length = 16);
};
