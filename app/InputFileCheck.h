#pragma once

#include <QString>

// Whether a file the host is told to read or append to is one: a FIFO would hold the host at its
// opening until someone writes to it, and a device such as /dev/zero never ends. Empty for a
// regular file, a folder (which the reader tells as it does) and a file that is not there;
// otherwise what it is, to follow the file's name ("O script ... ").
QString RegularFileProblem(const QString& fileName);
