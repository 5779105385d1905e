#pragma once
// What other right "10" (see and manage costs) keeps from an operator: purchase prices, average
// costs, stock and cost values, margins and profit. Every window, grid layout, print and table
// export that could show such a figure asks here, so the figures hide alike everywhere.

#include "session/rights.h"

#include <QString>
#include <QStringList>

namespace lanxu {

inline const QString CostRight = QStringLiteral("10");

// Whether a column of this name holds a cost figure (case-insensitive): JJ 进价, CBJJ 成本均价,
// KCJE 库存金额, JJZE 进价总额, ML 毛利, ZML 总毛利, XSCB, XSML, SXML 销售利润, LR 销售毛利.
bool isCostField(const QString& field);
// The cost fields, in a fixed order.
const QStringList& costFields();

// Whether the login state's operator may see cost figures, the right read from 'source'.
// Throws DbError when the employee row cannot be read (RightsSource::EmployeeRow).
bool seesCosts(RightsSource source = RightsSource::Login);

// The fields of 'fields' that the operator may not see: its cost fields without right "10",
// none with it.
QStringList hiddenCostFields(const QStringList& fields, RightsSource source = RightsSource::Login);

}  // namespace lanxu
