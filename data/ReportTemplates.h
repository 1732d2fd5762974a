#pragma once

#include <QString>

// Where the program's report templates lie: the folder "Rep" under the data folder (GRepPath), or
// under the program folder while no data folder is known (a server database).
QString reportTemplatePath(const QString& fileName);
