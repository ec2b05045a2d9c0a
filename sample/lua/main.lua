-- The sample game's entry script. The host calls Main once the VM is up (true
-- at start-up) and OnLuaDestroy before it closes the VM.
--
-- The start scene (bundles/scenes/start) holds a canvas with a rich text and a
-- button, and a sound manager with two clips. When GameConfig names a game
-- server ("ip", "port") the game sends it one framed message and prints the
-- answer; when it names an update server ("update", a base URL) the game
-- fetches the newer content once and restarts its scripts on it.
-- scripts/demo-update.sh runs all of it against servers on loopback.
local greeting = require("x_logic.greeting")
local cjson = require("cjson")

local function showLoadedBundles()
    local manager = ABManager.Active
    local names = {}
    for _, name in ipairs(manager.Manifest:GetAllAssetBundles()) do
        names[#names + 1] = name
    end
    print("sample: manifest lists " .. #names .. " bundles: " .. table.concat(names, ", "))
    print("sample: core loaded: " .. tostring(manager:GetABSync("core") ~= nil))
end

local function useBuffer()
    local bytes = LuaBuffer.ToBytes("        ")
    LuaBuffer.WriteInt32(bytes, -42, 0)
    LuaBuffer.WriteUInt16(bytes, 65535, 4)
    print(string.format("sample: LuaBuffer read back %d and %d from %d bytes",
        LuaBuffer.ReadInt32(bytes, 0), LuaBuffer.ReadUInt16(bytes, 4), bytes.Length))
end

local function keepResident()
    local life = PreloadDic.New()
    life:set_Item("core", 1)
    life:set_Item("scenes/start", 1)
    ABManager.Active:SetABLife(life, false)
    print("sample: PreloadDic holds " .. life.Count .. " resident bundles")
end

local function writeSave()
    LuaUtils.SetOnDiskFull(function() print("sample: the disk is full") end)
    local path = Engine.Application.persistentFolder .. "/sample/save.json"
    local saved = LuaUtils.SaveFile(path, cjson.encode({ visits = 1, version = greeting.version }))
    print("sample: wrote " .. path .. ": " .. tostring(saved))
    print("sample: read back " .. LuaUtils.ReadAllText(path))
end

-- The packaged configuration as a table (empty when it cannot be read).
local function readConfig()
    local resource = Engine.Resources.Load("GameConfig")
    local ok, config = pcall(cjson.decode, resource and resource.text or "")
    return ok and type(config) == "table" and config or {}
end

-- The title is a link and a coloured name; the button plays a click.
local function showStartScreen()
    local title = Engine.SceneObject.Find("Title"):GetComponent("VeskRichText")
    title.text = "<url=about>about</url> <color=FFCC00FF>Keel</color> " .. greeting.version
    title:SetClick(function(arg)
        print("sample: link clicked: " .. arg)
    end, Engine.SceneObject.Find("UICamera"))
    local start = Engine.SceneObject.Find("Start"):GetComponent("Button")
    start.onClick:AddListener(function()
        print("sample: button clicked, click sound on channel "
            .. SoundManager.Active:PlaySoundEffect("click"))
    end)
    SoundManager.Active:PlayBGM("theme")
end

-- A frame is a size header (NetHead) and the body.
local function framed(head, text)
    local body = LuaBuffer.ToBytes(text)
    local header = head:Encode(body.Length)
    local frame = LuaBuffer.ToBytes(string.rep("\0", header.Length + body.Length))
    for i = 0, header.Length - 1 do frame[i] = header[i] end
    for i = 0, body.Length - 1 do frame[header.Length + i] = body[i] end
    return frame
end

-- Sends one message to the game server and prints the first frame it sends back.
local function greetServer(ip, port)
    local head = NetHead.New()
    local net = LuaNet.New()
    local handler = {}
    function handler:OnConnected()
        print("sample: connected to " .. ip .. ":" .. port)
        net:send(framed(head, "hello from " .. greeting.version))
    end
    function handler:OnHandle(buf, offset, count)
        local headerLength = head:Decode(buf, offset, count)
        local size = head:Reset()
        if headerLength <= 0 or count - headerLength < size then
            return offset -- not a whole frame yet
        end
        print("sample: the server answered '"
            .. LuaBuffer.ToString(buf, offset + headerLength, size) .. "'")
        net:disconnect()
        return offset + headerLength + size
    end
    function handler:OnDisconnect(reason, notmanual)
        print("sample: disconnected (" .. reason .. ")")
    end
    net:Bind(handler)
    net:init(ip, port)
    net:connect()
    Keel.onUpdate(function() net:tick() end)
end

-- Fetches newer content, if any, and restarts the game on it. The function
-- hears (false, progress) in frames with downloads, then (true) once every
-- bundle is stored, at once when nothing changed.
local function updateFrom(url)
    local fetched = false
    GameMgr.Active:CheckUpdate(url, 0, function(done)
        if not done then
            fetched = true
        elseif fetched then
            print("sample: the update is stored; restarting the game")
            GameMgr.Active:RestartGame()
        else
            print("sample: the content is up to date")
        end
    end)
end

function Main(flag)
    print("sample: Main(" .. tostring(flag) .. "), " .. greeting.version)
    print("sample: " .. greeting.hello("Keel"))
    print("sample: " .. greeting.farewell())
    showLoadedBundles()
    useBuffer()
    keepResident()
    writeSave()
    showStartScreen()
    local config = readConfig()
    if type(config.ip) == "string" and config.ip ~= "" and (tonumber(config.port) or 0) > 0 then
        greetServer(config.ip, config.port)
    end
    if type(config.update) == "string" then
        updateFrom(config.update)
    end
    Keel.start(function()
        Keel.waitSeconds(1)
        print("sample: one second of game time has passed, frame " .. Engine.Time.frameCount)
    end)
end

function OnLuaDestroy()
    print("sample: OnLuaDestroy")
end
