-- The sample game's entry script: the host calls Main once the VM is up and
-- OnLuaDestroy before it closes the VM.
local greeting = require("x_logic.greeting")

function Main(flag)
    print("sample: Main(" .. tostring(flag) .. ")")
    print("sample: " .. greeting.hello("Keel"))
    print("sample: " .. greeting.farewell())
end

function OnLuaDestroy()
    print("sample: OnLuaDestroy")
end
