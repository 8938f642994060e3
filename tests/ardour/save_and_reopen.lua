-- Headless Ardour session for the save-and-reopen tests (run by ardour7-lua):
-- a stereo track whose source is the probe signal, one Linux VST plug-in
-- after it. In the first run the plug-in is put at a program and settings and
-- the session is saved; a second run, a new process, reopens the saved
-- session as a user would. Each run prints every parameter the plug-in then
-- reports ("param INDEX = VALUE") and exports the track as a float WAV.
-- Settings come from the environment:
--   PROBE_MODE     "save" or "reopen"
--   PROBE_SESSION  the session folder (made by "save", opened by "reopen")
--   PROBE_RATE     the session's sample rate (save; a reopened session has its own)
--   PROBE_OUT      export folder          PROBE_NAME   export file name (no extension)
--   PROBE_FRAMES   frames to export       PROBE_PRESET the export preset's ID
--   PROBE_PLUGIN   the plug-in's unique ID in decimal (save)
--   PROBE_PROGRAM  program to select, as a user picks a preset (save; empty: none)
--   PROBE_SETS     parameters set after it, "INDEX=VALUE" separated by spaces (save)
-- Leaves with os.exit: Ardour 7.3 may corrupt its heap when an export is
-- destroyed or the session closed after an export.
local function say (...)
	local t = {}
	for i, v in ipairs ({...}) do t[i] = tostring (v) end
	io.stderr:write ("probe: ", table.concat (t, " "), "\n")
end
local function fail (...) say ("FAILED:", ...) os.exit (3) end

local mode = os.getenv ("PROBE_MODE")
local folder = os.getenv ("PROBE_SESSION")
local rate = tonumber (os.getenv ("PROBE_RATE") or "48000")

AudioEngine:set_backend ("None (Dummy)", "", "")
AudioEngine:set_device_name ("Silence")
AudioEngine:set_sample_rate (rate)
AudioEngine:set_buffer_size (512)
if AudioEngine:start (false) ~= 0 then fail ("the audio engine did not start") end

local track, plugin, source
if mode == "save" then
	Session = create_session (folder, "probe", rate)
	if not Session then fail ("no session") end
	track = Session:new_audio_track (2, 2, nil, 1, "probe", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()
	source = ARDOUR.LuaAPI.new_luaproc (Session, "Joralt Probe Signal")
	if source:isnil () then fail ("the probe signal script was not found") end
	track:add_processor_by_index (source, 0, nil, true)
	local id = os.getenv ("PROBE_PLUGIN")
	plugin = ARDOUR.LuaAPI.new_plugin (Session, id, ARDOUR.PluginType.LXVST, "")
	if plugin:isnil () then fail ("Ardour did not find the plug-in with ID", id) end
	track:add_processor_by_index (plugin, 1, nil, true)
	local program = tonumber (os.getenv ("PROBE_PROGRAM") or "")
	if program then
		local p = plugin:to_insert ():plugin (0)
		local preset = p:preset_by_uri (string.format ("VST:%s:%04d", id, program))
		if not preset or not p:load_preset (preset) then fail ("cannot select program", program) end
	end
	for index, value in string.gmatch (os.getenv ("PROBE_SETS") or "", "(%d+)=(%S+)") do
		if not ARDOUR.LuaAPI.set_processor_param (plugin, tonumber (index), tonumber (value)) then
			fail ("cannot set parameter", index)
		end
	end
	if Session:save_state ("", false, false, false, false, false) ~= 0 then fail ("the session was not saved") end
elseif mode == "reopen" then
	Session = load_session (folder, "probe")
	if not Session then fail ("the saved session did not open") end
	track = Session:route_by_name ("probe")
	if track:isnil () then fail ("the track is gone") end
	source = track:nth_plugin (0)
	plugin = track:nth_plugin (1)
	if plugin:isnil () then fail ("the plug-in is gone") end
else
	fail ("PROBE_MODE must be save or reopen")
end

-- Every parameter as the plug-in reports it, with the digits that fix a float.
local p = plugin:to_insert ():plugin (0)
for i = 0, p:parameter_count () - 1 do
	local value = ARDOUR.LuaAPI.get_processor_param (plugin, i, true)
	io.stdout:write (string.format ("param %d = %.9g\n", i, value))
end
io.stdout:write (string.format ("rate = %d\n", Session:nominal_sample_rate ()))
io.stdout:flush ()

-- The probe counts the silence the plug-in runs before the export starts (an
-- effect that changes over time depends on it): from here, after the
-- settings; in a reopened session from the first cycle, which comes after
-- the plug-in's state was restored.
local shm = source:to_insert ():plugin (0):to_luaproc ():shmem ()
if mode == "save" then shm:atomic_set_int (0, 1) end

local export = Session:simple_export ()
if not export:set_preset (os.getenv ("PROBE_PRESET")) then fail ("the float WAV export preset was not found") end
export:set_range (0, tonumber (os.getenv ("PROBE_FRAMES")))
export:set_folder (os.getenv ("PROBE_OUT"))
export:set_name (os.getenv ("PROBE_NAME"))
if not export:check_outputs () then fail ("the export has nothing to write") end
if not export:run_export () then fail ("the export failed") end
say ("exported after", shm:atomic_get_int (1), "samples of silence")
os.exit (0)
