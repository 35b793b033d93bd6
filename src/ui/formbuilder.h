#pragma once

#include <QWidget>

#include <functional>
#include <map>
#include <string>

// The controls of the window's design, by name.
using FormControls = std::map<std::string, QWidget *, std::less<>>;

// Makes every control of formLayout() on the client area, named, placed,
// coloured, in its state at start and linked in the focus chain. The result
// holds the client area too, under kWindowName.
FormControls buildFormControls(QWidget &clientArea);
