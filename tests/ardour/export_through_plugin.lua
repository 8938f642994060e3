-- Headless Ardour session for the tests (run by ardour7-lua): one stereo
-- track whose only source is the probe signal, optionally one Linux VST or
-- LV2 plug-in after it at a program and settings, exported as a float WAV.
-- The session may be saved, and a saved one reopened by a later run (a new
-- process), as a user reopens a project. Every run prints each parameter the
-- plug-in then reports ("param INDEX = VALUE", with the digits that fix a
-- 32-bit float; an LV2 plug-in's control inputs, numbered among them) and
-- whether Ardour has the plug-in enabled ("enabled = true|false").
-- Settings come from the environment:
--   PROBE_MODE     empty: a new session; "save": a new session, saved before
--                  the export; "reopen": the saved session in PROBE_SESSION
--   PROBE_SESSION  the session's folder
--   PROBE_RATE     a new session's sample rate (48000 when not given)
--   PROBE_OUT      export folder             PROBE_NAME    export file name (no extension)
--   PROBE_FRAMES   frames to export          PROBE_PRESET  the export preset's ID
--   PROBE_PLUGIN   unique ID in decimal (an LV2 plug-in: its URI), empty for
--                  the dry signal
--   PROBE_LV2      non-empty: PROBE_PLUGIN is an LV2 plug-in
--   PROBE_VST3     non-empty: PROBE_PLUGIN is a VST 3 plug-in (its class ID)
--   PROBE_PROGRAM  a VST program to select first, as a user picks a preset
--                  (empty: none)
--   PROBE_SETS     then these parameters, "INDEX=VALUE" separated by spaces
--                  (normalised; an LV2 plug-in's: the control port's number
--                  among the controls and its value in its units)
--   PROBE_ENABLED  "0": then bypass the plug-in with Ardour's own switch (a
--                  new session); "1": switch it on again (a reopened one)
--   PROBE_RESAVE   non-empty, reopening: the session is saved again once
--                  open, before PROBE_AFTER
--   PROBE_AFTER    parameters set as PROBE_SETS just before the export, in
--                  a new or a reopened session
-- Leaves with os.exit: Ardour 7.3 may corrupt its heap when an export is
-- destroyed or the session closed after an export.
local function say (...)
	local t = {}
	for i, v in ipairs ({...}) do t[i] = tostring (v) end
	io.stderr:write ("probe: ", table.concat (t, " "), "\n")
end
local function fail (...) say ("FAILED:", ...) os.exit (3) end

local mode = os.getenv ("PROBE_MODE") or ""
local folder = os.getenv ("PROBE_SESSION")
local rate = tonumber (os.getenv ("PROBE_RATE") or "48000")
AudioEngine:set_backend ("None (Dummy)", "", "")
AudioEngine:set_device_name ("Silence")
AudioEngine:set_sample_rate (rate)
AudioEngine:set_buffer_size (512)
if AudioEngine:start (false) ~= 0 then fail ("the audio engine did not start") end

local source, plugin
if mode == "reopen" then
	Session = load_session (folder, "probe")
	if not Session then fail ("the saved session did not open") end
	local track = Session:route_by_name ("probe")
	if track:isnil () then fail ("the track is gone") end
	source = track:nth_plugin (0)
	plugin = track:nth_plugin (1)
	if os.getenv ("PROBE_ENABLED") == "1" then plugin:to_insert ():enable (true) end
	-- A reopened session settles for a moment after loading (the plug-in is
	-- suspended and resumed again, and switched on fades in); an export
	-- started at once may catch it.
	ARDOUR.LuaAPI.usleep (1000000)
else
	Session = create_session (folder, "probe", rate)
	if not Session then fail ("no session") end
	local track = Session:new_audio_track (2, 2, nil, 1, "probe", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()
	source = ARDOUR.LuaAPI.new_luaproc (Session, "Joralt Probe Signal")
	if source:isnil () then fail ("the probe signal script was not found") end
	track:add_processor_by_index (source, 0, nil, true)

	local id = os.getenv ("PROBE_PLUGIN") or ""
	local lv2 = (os.getenv ("PROBE_LV2") or "") ~= ""
	local vst3 = (os.getenv ("PROBE_VST3") or "") ~= ""
	if id ~= "" then
		local kind = lv2 and ARDOUR.PluginType.LV2 or vst3 and ARDOUR.PluginType.VST3 or ARDOUR.PluginType.LXVST
		plugin = ARDOUR.LuaAPI.new_plugin (Session, id, kind, "")
		if plugin:isnil () then fail ("Ardour did not find the plug-in with ID", id) end
		track:add_processor_by_index (plugin, 1, nil, true)
		-- The program applies at the session's rate, as vsthost's --program
		-- does before its settings.
		local program = tonumber (os.getenv ("PROBE_PROGRAM") or "")
		if program then
			local p = plugin:to_insert ():plugin (0)
			local preset = p:preset_by_uri (string.format (vst3 and "VST3-P:%s:%04d" or "VST:%s:%04d", id, program))
			if not preset or not p:load_preset (preset) then fail ("cannot select program", program) end
		end
		for index, value in string.gmatch (os.getenv ("PROBE_SETS") or "", "(%d+)=(%S+)") do
			if not ARDOUR.LuaAPI.set_processor_param (plugin, tonumber (index), tonumber (value)) then
				fail ("cannot set parameter", index)
			end
			say ("plug-in", plugin:display_name (), "parameter", index, "=", value)
		end
		if os.getenv ("PROBE_ENABLED") == "0" then
			plugin:to_insert ():enable (false)
			-- Some cycles for the plug-in's fade to its input.
			ARDOUR.LuaAPI.usleep (500000)
		end
	end
	-- The probe counts the silence the plug-in runs before the export starts
	-- (an effect that changes over time depends on it): in a new session from
	-- here, just after the settings; in a reopened one from its first cycle,
	-- which comes after the plug-in's state was restored.
	source:to_insert ():plugin (0):to_luaproc ():shmem ():atomic_set_int (0, 1)
	if mode == "save" then
		-- A cycle or two first: the plug-in's own state then holds the settings.
		ARDOUR.LuaAPI.usleep (200000)
		if Session:save_state ("", false, false, false, false, false) ~= 0 then fail ("the session was not saved") end
	end
end

if plugin and not plugin:isnil () then
	local p = plugin:to_insert ():plugin (0)
	local count = p:parameter_count ()
	if p:get_info ().type == ARDOUR.PluginType.LV2 then
		count = 0
		for i = 0, p:parameter_count () - 1 do
			if p:parameter_is_control (i) and p:parameter_is_input (i) then count = count + 1 end
		end
	end
	for i = 0, count - 1 do
		io.stdout:write (string.format ("param %d = %.9g\n", i, ARDOUR.LuaAPI.get_processor_param (plugin, i, true)))
	end
	io.stdout:write ("enabled = ", tostring (plugin:to_insert ():enabled ()), "\n")
	io.stdout:flush ()
	if mode == "reopen" and (os.getenv ("PROBE_RESAVE") or "") ~= "" then
		if Session:save_state ("", false, false, false, false, false) ~= 0 then fail ("the session was not saved again") end
	end
	for index, value in string.gmatch (os.getenv ("PROBE_AFTER") or "", "(%d+)=(%S+)") do
		if not ARDOUR.LuaAPI.set_processor_param (plugin, tonumber (index), tonumber (value)) then
			fail ("cannot set parameter", index)
		end
	end
end

local shm = source:to_insert ():plugin (0):to_luaproc ():shmem ()

local export = Session:simple_export ()
if not export:set_preset (os.getenv ("PROBE_PRESET")) then fail ("the float WAV export preset was not found") end
export:set_range (0, tonumber (os.getenv ("PROBE_FRAMES")))
export:set_folder (os.getenv ("PROBE_OUT"))
export:set_name (os.getenv ("PROBE_NAME"))
if not export:check_outputs () then fail ("the export has nothing to write") end
if not export:run_export () then fail ("the export failed") end
say ("exported after", shm:atomic_get_int (1), "samples of silence")
os.exit (0)
