/*
 * Hands the arguments to run and exits with its status.
 */
#include "thumbnailer/Thumbnailer.h"

int main(int argc, char** argv)
{
    return thumb::run(argc, argv);
}
