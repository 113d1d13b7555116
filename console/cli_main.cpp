/*
 * Prepares the console and the stop handling first, then hands the arguments to runCli, whose
 * result becomes the exit status.
 */
#include "console/cli.h"
#include "platform/console.h"
#include "platform/stop_request.h"

#include <iostream>

int main(int argc, char** argv)
{
    korvala::platform::useUtf8Console();
    korvala::platform::catchStopRequests();
    return korvala::runCli(korvala::platform::commandLineArguments(argc, argv), std::cout, std::cerr,
                           korvala::platform::standardErrorIsTerminal());
}
