#pragma once

#include <QDate>
#include <QString>

// How a workbook cell is read as text: as the spreadsheet program shows it, so that a phone number, a date or a
// logical value typed into a cell reaches the program the way the user sees it.
namespace yw::excel
{

// What a cell's number format makes of a number. An elapsed time counts its first unit past the day ("[h]:mm:ss"
// shows 10.5 days as 252:00:00).
enum class NumberKind { Plain, Date, Time, DateTime, ElapsedHours, ElapsedMinutes, ElapsedSeconds };

// Whole numbers below 10^15 in magnitude are written with all their digits and without a decimal point or an
// exponent ("13912345678"); every other number in its shortest form at the 15 significant digits a spreadsheet
// keeps ("3.14", "0.3", "1.10101199003071e+17"). A spreadsheet stores only those 15 digits, so an ID number typed
// as a number has already lost its last digits inside the file; it is read as shown, never guessed back.
QString numberText(double value);

// The day of a date serial number (days since 1899-12-30, or since 1904-01-01 in the 1904 system; the 1900 system
// counts the non-existent 29 February 1900, as the spreadsheet programs do). Invalid for serials before the first
// day of the system and for that phantom day.
QDate serialDate(double serial, bool date1904);

// A number under a number format: a date as "2024年3月7日" (without its time of day), a time of day as "9:30" or
// "9:30:15", elapsed hours as "255:10" or "255:10:10", elapsed minutes as "15310:10", elapsed seconds as "918610",
// anything else as numberText. A date serial that names no day is written as a number.
QString numberCellText(double value, NumberKind kind, bool date1904);

// Logical values as "真" and "假".
QString logicalCellText(bool value);

// The kind of a number format given by its code ("yyyy-mm-dd", "0.00", "h:mm AM/PM", "[h]:mm:ss", ...); only the
// first section counts, and quoted texts, escaped characters and bracketed colours or locales are not looked at.
// The first bracketed unit ("[h]", "[mm]", "[ss]") makes the format an elapsed time.
NumberKind kindOfFormatCode(const QString &code);
// The kind of a built-in number format by its index (14 to 22, 45 to 47 and the Chinese date formats 27 to 58;
// 46 is "[h]:mm:ss").
NumberKind kindOfBuiltinFormat(int id);

} // namespace yw::excel
