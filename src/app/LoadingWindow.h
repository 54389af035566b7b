#pragma once

#include <QWidget>

namespace yw
{

// The small window "数据正读入…" shown while a database is being read.
class LoadingWindow : public QWidget
{
    Q_OBJECT
public:
    explicit LoadingWindow(QWidget *parent = nullptr);
};

} // namespace yw
