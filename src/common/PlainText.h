#pragma once

#include <QString>

namespace yw::text
{

// A tooltip that shows the text exactly as typed. Qt reads a tooltip as HTML whenever it looks like HTML, so text
// from data or from outside is escaped into a paragraph that keeps its spaces and line breaks. Empty text gives an
// empty tooltip (none is shown).
QString plainToolTip(const QString &text);

} // namespace yw::text
