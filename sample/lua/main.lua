-- The sample game's entry script. The host calls Main once the VM is up (true
-- at start-up) and OnLuaDestroy before it closes the VM.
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
    local saved = LuaUtils.SaveFile(path, cjson.encode({ visits = 1, server = GameMgr.Active:GetIp() }))
    print("sample: wrote " .. path .. ": " .. tostring(saved))
    print("sample: read back " .. LuaUtils.ReadAllText(path))
end

function Main(flag)
    print("sample: Main(" .. tostring(flag) .. ")")
    print("sample: " .. greeting.hello("Keel"))
    print("sample: " .. greeting.farewell())
    showLoadedBundles()
    useBuffer()
    keepResident()
    writeSave()
    Keel.start(function()
        Keel.waitSeconds(1)
        print("sample: one second of game time has passed, frame " .. Engine.Time.frameCount)
    end)
end

function OnLuaDestroy()
    print("sample: OnLuaDestroy")
end
