#include "commands/parameter_value.h"

#include "textio/errors.h"
#include "textio/number_parse.h"
#include "textio/separators.h"

namespace korvala {

double ParameterValue(const std::string& fieldText)
{
    // The field's "." is the decimal point whatever the regional settings:
    // with a comma-decimal locale every text would be refused otherwise.
    double value = 0;
    if (!tryParseNumber(stripSeparators(fieldText), value))
        throw EConvertError("\"" + fieldText + "\" is an invalid float");
    return value;
}

}  // namespace korvala
