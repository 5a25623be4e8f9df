#include "files/FileSizeLimit.h"
#include "shell/ShellApp.h"

int main(int argc, char** argv)
{
    vellora::FailWritesPastTheFileSizeLimit();
    vellora::ShellApp app(argc, argv);
    app.InitInstance();
    return 0;
}
