#pragma once

#include <QString>

// Carries a changed account number into every table that refers to the
// account, in one transaction: the automatic VAT account of other accounts,
// the account values, the templates, the bookings and the VAT codes; while
// the direct link is on also the linked database's private-share accounts,
// assets and split lines. The account's own row in Konten is the caller's;
// nothing is checked here. The VAT list in memory is loaded again. One row
// "Änderung Sachkonto-Nummer" goes to the action log either way.
//
// True when every change was committed; False after an error, which was
// shown, with every change undone.
bool KontonummerAendern(const QString& NeueKontoNr, const QString& AlteKontoNr);
