/*
 * Matches column names against a fixed list of cost fields and asks the rights for other right
 * "10" to decide which of them an operator may not see.
 */
#include "session/cost_figures.h"

namespace lanxu {

const QStringList& costFields()
{
    static const QStringList fields = {QStringLiteral("JJ"),   QStringLiteral("CBJJ"), QStringLiteral("KCJE"),
                                       QStringLiteral("JJZE"), QStringLiteral("ML"),   QStringLiteral("ZML"),
                                       QStringLiteral("XSCB"), QStringLiteral("XSML"), QStringLiteral("SXML"),
                                       QStringLiteral("LR")};
    return fields;
}

bool isCostField(const QString& field)
{
    // Blanks around the name are ignored, so " kcje " matches.
    return costFields().contains(field.trimmed(), Qt::CaseInsensitive);
}

bool seesCosts(RightsSource source)
{
    return rights().hasOtherRight(CostRight, source);
}

QStringList hiddenCostFields(const QStringList& fields, RightsSource source)
{
    QStringList hidden;
    for (const QString& f : fields)
        if (isCostField(f) && !hidden.contains(f, Qt::CaseInsensitive))
            hidden << f;
    // The rights are read only when a cost field was found; {"MC","JJ","jj"} gives {"JJ"} without
    // the right.
    if (hidden.isEmpty() || seesCosts(source))
        return {};
    return hidden;
}

}  // namespace lanxu
