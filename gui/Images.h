#pragma once

#include <QIcon>
#include <QList>

// The program's own pictures, drawn at run time.

// imglstPlay: 0 play, 1 pause, 2 stop (50 x 50).
const QList<QIcon> &PlayImages();
// imglstPopMenu: 0 listen, 1 add, 2 edit, 3 delete, 4 enable, 5 disable,
// 6 information, 7 settings (32 x 32).
const QList<QIcon> &PopMenuImages();
// The program's icon.
QIcon ProgramIcon();
