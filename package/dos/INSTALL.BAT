@ECHO OFF
REM BaitWard's installation: INSTALL [homeDir] [/A]
REM Run it from the directory that holds the package's files: the floppy's
REM root, or PROGS\BAITWARD of the unpacked ZIP. Only the commands of DOS 3.3
REM are used, so that its COMMAND.COM, FreeCOM and DOSBox all run it.
IF "%1"=="/?" GOTO USAGE
REM The home directory and the switch come back as %1 and %2, so that no
REM environment space is needed for them.
IF "%1"=="" %0 C:\GUARD
IF "%1"=="/A" %0 C:\GUARD /A
IF "%1"=="/a" %0 C:\GUARD /A
IF NOT "%3"=="" GOTO USAGE
IF "%2"=="/a" %0 %1 /A
IF NOT "%2"=="" IF NOT "%2"=="/A" GOTO USAGE
IF NOT EXIST BWSETUP.EXE GOTO NOFILES
IF NOT EXIST BAITWARD.EXE GOTO NOFILES

ECHO Installing BaitWard in %1 ...
IF NOT EXIST %1\NUL MD %1
IF NOT EXIST %1\NUL GOTO NODIR
REM BWSETUP goes too: INSTALL runs it from the home directory for /A, and
REM FILELIST.INI can be written again later without the package.
COPY BAITWARD.EXE %1 >NUL
COPY BWSETUP.EXE %1 >NUL
COPY GETPART.EXE %1 >NUL
COPY GETBAITS.EXE %1 >NUL
COPY DEBUG.COM %1 >NUL
COPY BAIT1.COM %1 >NUL
COPY BAIT2.COM %1 >NUL
COPY BAIT3.COM %1 >NUL
COPY BAIT4.COM %1 >NUL
COPY BAIT5.EXE %1 >NUL
IF NOT EXIST %1\BAITWARD.EXE GOTO NOCOPY
IF NOT EXIST %1\BWSETUP.EXE GOTO NOCOPY
IF NOT EXIST %1\GETPART.EXE GOTO NOCOPY
IF NOT EXIST %1\GETBAITS.EXE GOTO NOCOPY
IF NOT EXIST %1\DEBUG.COM GOTO NOCOPY
IF NOT EXIST %1\BAIT1.COM GOTO NOCOPY
IF NOT EXIST %1\BAIT2.COM GOTO NOCOPY
IF NOT EXIST %1\BAIT3.COM GOTO NOCOPY
IF NOT EXIST %1\BAIT4.COM GOTO NOCOPY
IF NOT EXIST %1\BAIT5.EXE GOTO NOCOPY

REM Status 1: a FILELIST.INI was there already and stays. What BWSETUP says
REM goes to SETUP.$$$ and is shown at the end, after the fingerprint screen
REM that would clear it.
BWSETUP %1 >%1\SETUP.$$$
IF ERRORLEVEL 2 GOTO NOSETUP

REM BAITWARD reads FILELIST.INI from the current directory and captures into
REM it, so the home directory's drive must be the current one. A batch file
REM cannot take the letter out of %1: a file made in the home directory shows
REM which drive's current directory it is.
ECHO BaitWard>%1\INSTALL.$$$
CD %1
SET BWDRIVE=
IF EXIST C:INSTALL.$$$ SET BWDRIVE=C:
IF "%BWDRIVE%"=="" IF EXIST D:INSTALL.$$$ SET BWDRIVE=D:
IF "%BWDRIVE%"=="" IF EXIST E:INSTALL.$$$ SET BWDRIVE=E:
IF "%BWDRIVE%"=="" IF EXIST F:INSTALL.$$$ SET BWDRIVE=F:
IF "%BWDRIVE%"=="" IF EXIST G:INSTALL.$$$ SET BWDRIVE=G:
IF "%BWDRIVE%"=="" IF EXIST H:INSTALL.$$$ SET BWDRIVE=H:
IF "%BWDRIVE%"=="" IF EXIST I:INSTALL.$$$ SET BWDRIVE=I:
IF "%BWDRIVE%"=="" IF EXIST J:INSTALL.$$$ SET BWDRIVE=J:
IF "%BWDRIVE%"=="" IF EXIST K:INSTALL.$$$ SET BWDRIVE=K:
IF "%BWDRIVE%"=="" IF EXIST L:INSTALL.$$$ SET BWDRIVE=L:
IF "%BWDRIVE%"=="" IF EXIST M:INSTALL.$$$ SET BWDRIVE=M:
IF "%BWDRIVE%"=="" IF EXIST N:INSTALL.$$$ SET BWDRIVE=N:
IF "%BWDRIVE%"=="" IF EXIST O:INSTALL.$$$ SET BWDRIVE=O:
IF "%BWDRIVE%"=="" IF EXIST P:INSTALL.$$$ SET BWDRIVE=P:
IF "%BWDRIVE%"=="" IF EXIST Q:INSTALL.$$$ SET BWDRIVE=Q:
IF "%BWDRIVE%"=="" IF EXIST R:INSTALL.$$$ SET BWDRIVE=R:
IF "%BWDRIVE%"=="" IF EXIST S:INSTALL.$$$ SET BWDRIVE=S:
IF "%BWDRIVE%"=="" IF EXIST T:INSTALL.$$$ SET BWDRIVE=T:
IF "%BWDRIVE%"=="" IF EXIST U:INSTALL.$$$ SET BWDRIVE=U:
IF "%BWDRIVE%"=="" IF EXIST V:INSTALL.$$$ SET BWDRIVE=V:
IF "%BWDRIVE%"=="" IF EXIST W:INSTALL.$$$ SET BWDRIVE=W:
IF "%BWDRIVE%"=="" IF EXIST X:INSTALL.$$$ SET BWDRIVE=X:
IF "%BWDRIVE%"=="" IF EXIST Y:INSTALL.$$$ SET BWDRIVE=Y:
IF "%BWDRIVE%"=="" IF EXIST Z:INSTALL.$$$ SET BWDRIVE=Z:
IF "%BWDRIVE%"=="" GOTO NODRIVE
%BWDRIVE%
DEL INSTALL.$$$
BAITWARD /CREATE
IF ERRORLEVEL 1 GOTO NOCREATE

REM The lines for AUTOEXEC.BAT, shown a screen at a time, kept in
REM AUTOEXEC.BW and, with /A, appended by BWSETUP. Their labels begin with
REM BW so that they meet none of the file's own.
REM A checker that is gone (deleted by a virus) must not leave the tests below
REM to read the status an earlier program left: it goes to the failure message.
ECHO REM BaitWard checks this PC for resident viruses at every start>AUTOEXEC.$$1
ECHO %BWDRIVE%>>AUTOEXEC.$$1
ECHO CD %1>>AUTOEXEC.$$1
ECHO IF NOT EXIST BAITWARD.EXE GOTO BWFAILED>>AUTOEXEC.$$1
ECHO IF NOT EXIST FILELIST.INI GOTO BWFAILED>>AUTOEXEC.$$1
ECHO BAITWARD>>AUTOEXEC.$$1
ECHO IF ERRORLEVEL 255 GOTO BWFAILED>>AUTOEXEC.$$1
ECHO IF ERRORLEVEL 6 GOTO BWMEMORY>>AUTOEXEC.$$1
ECHO IF ERRORLEVEL 5 GOTO BWBAIT>>AUTOEXEC.$$1
ECHO IF ERRORLEVEL 4 GOTO BWPART>>AUTOEXEC.$$1
ECHO IF ERRORLEVEL 3 GOTO BWBOOT>>AUTOEXEC.$$1
ECHO IF ERRORLEVEL 2 GOTO BWSELF>>AUTOEXEC.$$1
ECHO IF ERRORLEVEL 1 GOTO BWSHELL>>AUTOEXEC.$$1
ECHO GOTO BWDONE>>AUTOEXEC.$$1
ECHO :BWFAILED>>AUTOEXEC.$$1
ECHO ECHO BaitWard could not run its checks.>>AUTOEXEC.$$1
ECHO GOTO BWSTOP>>AUTOEXEC.$$1
ECHO :BWMEMORY>>AUTOEXEC.$$1
ECHO ECHO Conventional memory has shrunk or grown:>>AUTOEXEC.$$1
ECHO ECHO a resident program may be hiding.>>AUTOEXEC.$$1
ECHO GOTO BWSTOP>>AUTOEXEC.$$1
ECHO :BWBAIT>AUTOEXEC.$$2
ECHO ECHO A bait program was changed: a virus is active in memory.>>AUTOEXEC.$$2
ECHO GOTO BWSTOP>>AUTOEXEC.$$2
ECHO :BWPART>>AUTOEXEC.$$2
ECHO ECHO The partition table was changed.>>AUTOEXEC.$$2
ECHO GOTO BWSTOP>>AUTOEXEC.$$2
ECHO :BWBOOT>>AUTOEXEC.$$2
ECHO ECHO A boot sector was changed.>>AUTOEXEC.$$2
ECHO GOTO BWSTOP>>AUTOEXEC.$$2
ECHO :BWSELF>>AUTOEXEC.$$2
ECHO ECHO BAITWARD.EXE was changed.>>AUTOEXEC.$$2
ECHO GOTO BWSTOP>>AUTOEXEC.$$2
ECHO :BWSHELL>>AUTOEXEC.$$2
ECHO ECHO COMMAND.COM was changed or is missing.>>AUTOEXEC.$$2
ECHO :BWSTOP>>AUTOEXEC.$$2
ECHO ECHO Boot from a clean diskette before you go on.>>AUTOEXEC.$$2
ECHO PAUSE>>AUTOEXEC.$$2
ECHO :BWDONE>>AUTOEXEC.$$2
ECHO CD \>>AUTOEXEC.$$2
ECHO C:>>AUTOEXEC.$$2
TYPE AUTOEXEC.$$1 >AUTOEXEC.BW
TYPE AUTOEXEC.$$2 >>AUTOEXEC.BW
ECHO.
ECHO Lines for C:\AUTOEXEC.BAT:
TYPE AUTOEXEC.$$1
PAUSE
TYPE AUTOEXEC.$$2
PAUSE
DEL AUTOEXEC.$$1
DEL AUTOEXEC.$$2
REM The last screen: what BWSETUP wrote, then what became of the lines.
TYPE SETUP.$$$
DEL SETUP.$$$
REM BWSETUP backs AUTOEXEC.BAT up, then appends on a line of its own and
REM before a Ctrl-Z; status 1: every backup name is taken, nothing changed.
SET BWADDED=
IF NOT "%2"=="/A" GOTO SHOWN
BWSETUP /A AUTOEXEC.BW C:\AUTOEXEC.BAT
IF NOT ERRORLEVEL 1 SET BWADDED=1
IF ERRORLEVEL 2 ECHO INSTALL: the lines were not appended; see the message above.
:SHOWN
ECHO BaitWard is installed in %1 and has fingerprinted this PC.
IF "%BWADDED%"=="" ECHO The lines shown are in %1\AUTOEXEC.BW: add them to C:\AUTOEXEC.BAT,
IF "%BWADDED%"=="" ECHO or append them with %1\BWSETUP /A %1\AUTOEXEC.BW C:\AUTOEXEC.BAT
GOTO END

:USAGE
ECHO Usage: INSTALL [homeDir] [/A]
ECHO Installs BaitWard from the directory that holds the package's files into
ECHO homeDir (C:\GUARD when none is given): copies the programs, writes
ECHO FILELIST.INI for this PC, fingerprints it and shows the lines to add to
ECHO C:\AUTOEXEC.BAT, which it keeps in homeDir\AUTOEXEC.BW. /A also appends
ECHO them to C:\AUTOEXEC.BAT, after copying it to C:\AUTOEXEC.BW0 (or the
ECHO first free of .BW1 to .BW9).
GOTO END
:NOFILES
ECHO INSTALL: run it from the directory that holds BWSETUP.EXE and BAITWARD.EXE.
GOTO END
:NODIR
ECHO INSTALL: %1 cannot be made; the directory it goes in must exist.
GOTO END
:NOCOPY
ECHO INSTALL: the programs could not be copied into %1.
GOTO END
:NODRIVE
DEL %1\INSTALL.$$$
ECHO INSTALL: %1 is on no drive from C: to Z:.
GOTO END
:NOSETUP
TYPE %1\SETUP.$$$
DEL %1\SETUP.$$$
GOTO FAILED
:NOCREATE
DEL SETUP.$$$
:FAILED
ECHO INSTALL: BaitWard is not installed in %1; see the message above.
:END
SET BWDRIVE=
SET BWADDED=
