"""What the project's Ardour scripts share: a home of their own in a work
folder (Ardour's plug-in cache and configuration and the plug-in's user
folders stay there), the built bundle scanned by Ardour's VST 3 scanner, the
notes script in Ardour's script folder, and runs of Ardour's headless tools
with a time limit, pinned to the cores the environment gives.

  MORV_CORES    the cores Ardour and its tools run on (a taskset list,
                "4-7"); unset, the cores this script may run on
                (taskset -c 4-7 scripts/ardour-checks ... pins both)
  MORV_DISPLAY  the display number the GUI checks' X servers take, one
                at a time (":57"); unset, each server picks a free one"""
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

ARDOUR_LIBS = '/usr/lib/ardour7'
HERE = os.path.dirname(os.path.abspath(__file__))
CORES = os.environ.get('MORV_CORES') or ','.join(str(core) for core in sorted(os.sched_getaffinity(0)))


class Hung(Exception):
    """A run that did not end within its limit; the output it gave."""

    def __init__(self, output):
        super().__init__('timed out')
        self.output = output


def bundle_of(path):
    bundle = os.path.abspath(path)
    if not bundle.endswith('.vst3'):
        bundle = os.path.join(bundle, 'Morv V.vst3')
    if not os.path.isdir(bundle):
        sys.exit('no bundle at ' + bundle)
    if shutil.which('ardour7-lua') is None:
        sys.exit('ardour7-lua not found: apt-get install ardour')
    return bundle


def fixture_of(path, name):
    """A fixture bundle of the build folder path (built with the tests),
    None when path is a bundle or the fixture's module was not built."""
    bundle = os.path.join(os.path.abspath(path), 'fixtures', name)
    module = os.path.join(bundle, 'Contents', os.uname().machine + '-linux', name[:-len('.vst3')] + '.so')
    return bundle if os.path.isfile(module) else None


class Home:
    """A work folder with HOME and the XDG folders inside it, the bundle
    (and any others) linked into ~/.vst3 and scanned, and the notes script
    installed."""

    def __init__(self, bundle, prefix, others=()):
        self.work = tempfile.mkdtemp(prefix=prefix)
        home = os.path.join(self.work, 'home')
        os.makedirs(os.path.join(home, '.vst3'))
        linked = [os.path.join(home, '.vst3', 'Morv V.vst3')]
        os.symlink(bundle, linked[0])
        for other in others:
            linked.append(os.path.join(home, '.vst3', os.path.basename(other)))
            os.symlink(other, linked[-1])
        config = os.path.join(home, '.config')
        scripts = os.path.join(config, 'ardour7', 'scripts')
        os.makedirs(scripts)
        shutil.copy(os.path.join(HERE, 'ardour-notes.lua'), scripts)
        self.env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=config,
                        XDG_DATA_HOME=os.path.join(home, '.local', 'share'), TMPDIR=self.work)
        scan_env = dict(self.env, LD_LIBRARY_PATH=ARDOUR_LIBS)
        for path in linked:
            self.run([os.path.join(ARDOUR_LIBS, 'ardour-vst3-scanner'), '-q', '-f', path], env=scan_env)

    def path(self, *parts):
        return os.path.join(self.work, *parts)

    def run(self, command, timeout=900, env=None, check=True):
        """The command's output; Hung when it outlives timeout (it is killed)."""
        try:
            done = subprocess.run(['taskset', '-c', CORES] + command, env=env or self.env,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                  timeout=timeout, errors='replace')
        except subprocess.TimeoutExpired as expired:
            out = expired.stdout or ''
            raise Hung(out if isinstance(out, str) else out.decode('utf-8', 'replace'))
        if check and done.returncode != 0:
            sys.exit('%s failed (%d):\n%s' % (command[0], done.returncode, done.stdout[-4000:]))
        return done.stdout

    def lua(self, script, *args, timeout=900):
        # Line by line, so that a run killed for hanging shows how far it came.
        return self.run(['stdbuf', '-oL', 'ardour7-lua', os.path.join(HERE, script)] + [str(a) for a in args],
                        timeout=timeout)

    def close(self):
        shutil.rmtree(self.work, ignore_errors=True)


def lines(output, kind):
    """The tab-separated fields of the output lines that start with kind."""
    return [line.split('\t')[1:] for line in output.splitlines() if line.split('\t')[0] == kind]


def allow_cores():
    _, most = resource.getrlimit(resource.RLIMIT_CORE)
    resource.setrlimit(resource.RLIMIT_CORE, (most, most))


ENGINE_CONFIG = '''<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="try-autostart-engine" value="1"/>
    <Option name="hide-dummy-backend" value="0"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="Normal Speed" device="Silence" input-device="" output-device=""
               sample-rate="48000" buffer-size="1024" n-periods="2" input-latency="0" output-latency="0"
               lm-input="" lm-output="" active="1" use-buffered-io="0" midi-option="{midi_option}" lru="1">
          <MIDIDevices/>
        </State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
'''


# The Dummy backend's MIDI ports that hand what is played into a playback
# port back on the capture port of the same number, as a controller's
# cable into the machine: "system:midi_playback_dummy_N" and
# "system:midi_capture_dummy_N".
MIDI_LOOPBACK = '8 in, 8 out, Loopback'


class Gui:
    """Ardour's GUI on an X server of its own (Xvfb) with a window manager
    (openbox: apt-get install openbox), the Dummy backend at 48 kHz and
    1 024-sample buffers started at once (with midi_option, the backend's
    MIDI ports: MIDI_LOOPBACK), a session open. Looks at windows with
    xdotool and ImageMagick (apt-get install xdotool imagemagick), or
    ffmpeg for pixels (pixels). With cores, Ardour runs in a folder of its
    own (cores_in) and may leave a core there (with the system's core
    pattern "core")."""

    def __init__(self, home, session_file, cores_in=None, midi_option=''):
        self.home = home
        config = os.path.join(home.env['XDG_CONFIG_HOME'], 'ardour7')
        os.makedirs(config, exist_ok=True)
        # Not a first start: no welcome wizard.
        open(os.path.join(config, '.a7'), 'w').close()
        with open(os.path.join(config, 'config'), 'w') as f:
            f.write(ENGINE_CONFIG.replace('{midi_option}', midi_option))
        read_end, write_end = os.pipe()
        # The server writes its display number once it listens: the one
        # asked for, else the first free one.
        asked = os.environ.get('MORV_DISPLAY', '').strip()
        self.xvfb = subprocess.Popen(['Xvfb'] + ([':' + asked.lstrip(':')] if asked else []) +
                                     ['-displayfd', str(write_end), '-screen', '0', '1600x1000x24',
                                      '-nolisten', 'tcp', '+extension', 'GLX'], pass_fds=[write_end])
        os.close(write_end)
        number = b''
        while not number.endswith(b'\n'):
            byte = os.read(read_end, 1)
            if not byte:
                break
            number += byte
        os.close(read_end)
        if not number.strip():
            self.xvfb.wait()
            sys.exit('Xvfb did not start' + (' on display :%s (is it taken?)' % asked.lstrip(':') if asked else ''))
        self.display = ':' + number.decode().strip()
        self.env = dict(home.env, DISPLAY=self.display)
        self.wm = subprocess.Popen(['openbox'], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.log = open(home.path('ardour-gui.log'), 'w')
        self.ardour = subprocess.Popen(['taskset', '-c', CORES, 'ardour', session_file], env=self.env,
                                       stdout=self.log, stderr=subprocess.STDOUT, cwd=cores_in,
                                       preexec_fn=allow_cores if cores_in else None)

    def windows(self):
        """The names of the visible windows."""
        found = subprocess.run(['xdotool', 'search', '--onlyvisible', '--name', '.'], env=self.env,
                               capture_output=True, text=True).stdout.split()
        names = []
        for window in found:
            names.append(subprocess.run(['xdotool', 'getwindowname', window], env=self.env,
                                        capture_output=True, text=True).stdout.strip())
        return names

    def wait_for_window(self, part, timeout):
        """Whether a window whose name holds part appeared within timeout seconds."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.ardour.poll() is not None:
                return False
            if any(part in name for name in self.windows()):
                return True
            time.sleep(0.5)
        return False

    def screenshot(self, path):
        subprocess.run(['import', '-display', self.display, '-window', 'root', path], env=self.env)

    def xdotool(self, *args):
        """xdotool's output on this display; None when it failed."""
        done = subprocess.run(['xdotool'] + [str(a) for a in args], env=self.env, capture_output=True, text=True)
        return done.stdout if done.returncode == 0 else None

    def window_named(self, part):
        """The first window whose name holds part, None without one."""
        found = self.xdotool('search', '--name', part)
        return found.split()[0] if found else None

    def grab(self, window, area, path):
        """The pixels of area (x, y, width, height) of window, as a PNG file."""
        x, y, w, h = area
        subprocess.run(['import', '-display', self.display, '-window', window, '-crop',
                        '%dx%d+%d+%d' % (w, h, x, y), path], env=self.env, check=True)
        return path

    def pixels(self, window, area):
        """The RGB bytes of area (x, y, width, height) of window as shown on
        the screen, read by ffmpeg (apt-get install ffmpeg)."""
        x, y, w, h = area
        shown = self.xdotool('getwindowgeometry', '--shell', window) or ''
        place = dict(line.split('=', 1) for line in shown.split() if '=' in line)
        left, top = int(place.get('X', 0)) + x, int(place.get('Y', 0)) + y
        return subprocess.run(['ffmpeg', '-loglevel', 'error', '-f', 'x11grab', '-video_size', '%dx%d' % (w, h),
                               '-i', '%s+%d,%d' % (self.display, left, top), '-frames:v', '1', '-f', 'rawvideo',
                               '-pix_fmt', 'rgb24', '-'], env=self.env, capture_output=True, check=True).stdout

    @staticmethod
    def pixels_differing(a, b):
        """How many pixels two reads of pixels differ by."""
        return sum(1 for k in range(0, min(len(a), len(b)), 3) if a[k:k + 3] != b[k:k + 3])

    @staticmethod
    def differing(a, b):
        """How many pixels two PNG files of one size differ by."""
        done = subprocess.run(['compare', '-metric', 'AE', a, b, 'null:'], capture_output=True, text=True)
        return int(float(done.stderr.split()[0]))

    @staticmethod
    def brightest(path):
        """The brightness of a PNG file's brightest pixel, 0 to 1."""
        done = subprocess.run(['identify', '-format', '%[fx:maxima]', path], capture_output=True, text=True,
                              check=True)
        return float(done.stdout)

    def close(self):
        for process in (self.ardour, self.wm, self.xvfb):
            if process.poll() is None:
                process.kill()
                process.wait()
        self.log.close()
