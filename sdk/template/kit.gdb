# For gdb -x: the framework's sources, in the kit this project was made with.
set substitute-path /console-sdk/source @KIT@/source
