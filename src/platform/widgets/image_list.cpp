#include "platform/widgets/image_list.h"

int ImageList::Add(const QIcon& icon, const QString& key)
{
    m_icons.append(icon);
    const int index = int(m_icons.size());
    if (!key.isEmpty() && !m_keys.contains(key))
        m_keys.insert(key, index);
    return index;
}

QIcon ImageList::Icon(int index) const
{
    if (index < 1 || index > m_icons.size())
        return QIcon();
    return m_icons.at(index - 1);
}

void ImageList::Clear()
{
    m_icons.clear();
    m_keys.clear();
}
