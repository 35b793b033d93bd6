#pragma once

#include <QWidget>

#include <vector>

// Makes every control of formLayout() on the client area, named, placed,
// coloured, in its state at start and linked in the focus chain; the result
// holds them in the order of formLayout().
std::vector<QWidget *> buildFormControls(QWidget &clientArea);
