#pragma once
// VB's ImageList: pictures numbered from 1 in the order they were added, each optionally with a
// key. Trees and grids take a copy (QIcon is implicitly shared, so copies are cheap) and show
// picture n where a dialog gives image n.

#include <QHash>
#include <QIcon>
#include <QList>
#include <QString>

class ImageList {
public:
    // Appends a picture and returns its number (1 for the first). A key already used for
    // another picture keeps pointing at the first one.
    int Add(const QIcon& icon, const QString& key = QString());
    int Count() const { return int(m_icons.size()); }
    // The picture with that number; a null icon for 0 or a number without a picture.
    QIcon Icon(int index) const;
    // The number of the picture with that key, 0 when there is none.
    int IndexOf(const QString& key) const { return m_keys.value(key, 0); }
    void Clear();

private:
    QList<QIcon> m_icons;
    QHash<QString, int> m_keys;
};
