#pragma once

class QWidget;
class TForm1;

// A control of the main window as a table names it: read from its member, so
// that a wrong name fails the build.
using FormControl = QWidget *(*)(const TForm1 &form);

#define FORM_CONTROL(member) [](const TForm1 &form) -> QWidget * { return form.member; }
