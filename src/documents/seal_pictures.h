#pragma once
// The picture cache of the seals, which the register and the assignment dialog share: a seal's
// stored picture is written to "Temp/<编号>.HRE" in the per-user data folder (the bytes
// unchanged, whatever their format) and shown from there. Files are replaced when the picture
// differs and never deleted.

#include <QPixmap>
#include <QString>

class QByteArray;

// The cache folder, made when missing; empty after a failure report (the documents' usual box)
// when it cannot be made.
QString SealPictureFolder();

// The cache file of the seal with that number in the folder. The number comes from the
// database, so whatever in it could lead out of the folder is replaced.
QString SealPictureFile(const QString& folder, const QString& number);

// Writes the picture to the seal's cache file (SaveFieldToFile, which reports a failed write):
// the file, or empty when there is no folder, the bytes are no stored file (none, or fewer
// than 8) or the write failed. A cache file that holds these bytes already is left as it is
// (vb::WriteWorkingCopy, which reads no file larger than the picture). One that another program
// has open as a database (its "-wal", "-shm" or "-journal" beside it) is left to it, whatever it
// holds, and the box says so.
QString WriteSealPictureFile(const QString& folder, const QString& number, const QByteArray& picture);

// Writes the cache file and loads the picture from it; a null pixmap when there is no file or
// it holds no picture.
QPixmap CacheSealPicture(const QString& folder, const QString& number, const QByteArray& picture);
