#pragma once

#include <QString>
#include <QStringView>

namespace vb {

// Voucher numbers in order: as numbers when both consist of digits only
// ("10" after "9", "0010" equal to "10"; blanks around them do not count),
// else by character codes. <0, 0, >0. The engine's SQL function of the same
// rule lets conditions over Belegnummer sort as the program does.
int BelegnummernVergleichen(const QString& a, const QString& b);

// True when the number (without blanks around it) consists of digits only.
bool BelegnummerIstZahl(QStringView nummer);

}  // namespace vb
