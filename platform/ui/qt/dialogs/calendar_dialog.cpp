/*
 * Builds a non-modal date picker that colours the weekend and weekday headings from the dialog's
 * settings and starts on the given day. When it closes, it answers the dialog with the chosen day,
 * or with 0 on cancel.
 */
#include "platform/ui/qt/dialogs/calendar_dialog.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QTextCharFormat>
#include <QVBoxLayout>

#include "platform/core/dates.h"
#include "platform/ui/qt/convert.h"
#include "platform/ui/qt/window_buttons.h"

namespace pf::qt {

CalendarDialog::CalendarDialog(const Dialog& d, QWidget* parent) : QDialog(parent) {
  setWindowTitle(qs(d.calendar.caption));
  auto* lay = new QVBoxLayout(this);
  auto* cal = new QCalendarWidget(this);
  // Only 0 starts the week on Sunday; any other value starts it on Monday.
  cal->setFirstDayOfWeek(d.calendar.firstDayOfWeek == 0 ? Qt::Sunday : Qt::Monday);
  QTextCharFormat sunday, saturday, weekday;
  sunday.setForeground(bgr(d.calendar.sundayColor));
  saturday.setForeground(bgr(d.calendar.saturdayColor));
  weekday.setForeground(bgr(d.calendar.weekdayColor));
  cal->setWeekdayTextFormat(Qt::Sunday, sunday);
  cal->setWeekdayTextFormat(Qt::Saturday, saturday);
  for (Qt::DayOfWeek day : {Qt::Monday, Qt::Tuesday, Qt::Wednesday, Qt::Thursday, Qt::Friday})
    cal->setWeekdayTextFormat(day, weekday);
  int y = 0, m = 0, dd = 0;
  // The model's day number is split into year, month and day for QDate, and dateToDay turns the
  // chosen date back into a day number on accept.
  dayToDate(d.calendar.date, y, m, dd);
  cal->setSelectedDate(QDate(y, m, dd));
  lay->addWidget(cal);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  lay->addWidget(box);
  QObject::connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  QObject::connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Enter on a day (the calendar keeps it from the OK button) or a double click takes it.
  QObject::connect(cal, &QCalendarWidget::activated, this, &QDialog::accept);
  int id = d.id;
  // The answer is sent from finished, so OK, Enter, a double click, Cancel and closing the window
  // all answer through this one place.
  QObject::connect(this, &QDialog::finished, [id, cal](int result) {
    QDate q = cal->selectedDate();
    if (result == QDialog::Accepted)
      answerDialog(id, 1, {}, dateToDay(q.year(), q.month(), q.day()));
    else
      answerDialog(id, 0);
  });
  setWindowModality(Qt::NonModal);
  // The fixed size constraint holds the dialog at its layout's size hint.
  lay->setSizeConstraint(QLayout::SetFixedSize);
  keepItsSize(this);
}

}  // namespace pf::qt
